# web.mk -- the browser build's objects and programs (run by ./web.sh, which passes
# SOURCES, KUBOLUX4_MAIN, GRAFCONF_MAIN, VERSION and OUT).
CXX := em++
CXXFLAGS := -std=c++20 -O3 -Wall -Wextra -Wno-missing-field-initializers -Wno-unused-const-variable -Werror \
  -I. -I$(OUT)/generated -DKUBOLUX_VERSION=\"$(VERSION)\"
OBJECTS := $(patsubst %.cpp,$(OUT)/obj/%.o,$(SOURCES))
MAINS := $(patsubst %.cpp,$(OUT)/obj/%.o,$(KUBOLUX4_MAIN) $(GRAFCONF_MAIN))

# asyncify: every wait sleeps with emscripten_sleep and gives the page its turn;
# the drive is MEMFS, with IDBFS for GRAFCARD.CFG
LDFLAGS := -O3 -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 -sMODULARIZE -sALLOW_MEMORY_GROWTH \
  -sINITIAL_MEMORY=67108864 -sEXIT_RUNTIME -sFORCE_FILESYSTEM -lidbfs.js \
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,UTF8ToString,stringToUTF8,lengthBytesUTF8 \
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free

all: $(OUT)/KUBOLUX4.js $(OUT)/grafconf.js $(OUT)/bench.js

$(OUT)/obj/%.o: %.cpp
	@mkdir -p $(@D)
	$(CXX) $(CXXFLAGS) -MMD -MP -c $< -o $@

-include $(OBJECTS:.o=.d) $(MAINS:.o=.d)

$(OUT)/libkubolux.a: $(OBJECTS)
	@rm -f $@
	emar rcs $@ $^

# the sample scenes and sequences in the drive's folder /szenen
SCENES := $(wildcard scenes/*.3dd scenes/*.seq)

$(OUT)/KUBOLUX4.js: $(OUT)/obj/$(KUBOLUX4_MAIN:.cpp=.o) $(OUT)/libkubolux.a $(SCENES)
	$(CXX) $(LDFLAGS) -sEXPORT_NAME=createKUBOLUX4 $(filter %.o %.a,$^) -o $@ \
	  $(foreach f,$(SCENES),--preload-file $(f)@/szenen/$(notdir $(f))) --preload-file cardcfg/GRAFCARD.CFG@/vorgabe/GRAFCARD.CFG

$(OUT)/grafconf.js: $(OUT)/obj/$(GRAFCONF_MAIN:.cpp=.o) $(OUT)/libkubolux.a
	$(CXX) $(LDFLAGS) -sEXPORT_NAME=creategrafconf $(filter %.o %.a,$^) -o $@ \
	  --preload-file cardcfg/GRAFCARD.CFG@/vorgabe/GRAFCARD.CFG


# the benchmark page's program (bench/web/torus_picture.cpp), built as the viewer is
BENCH := $(OUT)/obj/bench/web/torus_picture.o $(OUT)/obj/tests/support/card_mode.o
$(BENCH): CXXFLAGS += -Ibench -Itests
-include $(BENCH:.o=.d)

$(OUT)/bench.js: $(BENCH) $(OUT)/libkubolux.a
	$(CXX) $(LDFLAGS) -sEXPORT_NAME=createBench $^ -o $@

.PHONY: all
