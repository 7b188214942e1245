// fontgen.cpp -- builds the five built-in fonts from the X11 misc fonts and writes them as C++.
//
//     fontgen --fonts DIR [--text-font FILE.cpp] [--font-table FILE.cpp] [--sheet DIR]
//
// --text-font writes TextFont8x16 (the 8 × 16 font, for the platform library);
// --font-table writes FontGlyphs10, FontGlyphs0, FontGlyphs8 and FontGlyphs12
// (FontGlyphs9 is TextFont8x16); --sheet writes a PNG contact sheet per font.
// Exit code 1 with a message when a source font is missing or a glyph stays empty.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cell_font.h"
#include "contact_sheet.h"
#include "pcf_reader.h"

namespace {

// Reads the command line, loads the source fonts, builds all five cell fonts in memory and then
// writes whichever outputs were requested. The font descriptions hold pointers into the cache of
// loaded source fonts, so that cache has to outlive the jobs. Load errors collect in the cache and
// are checked once, before any font is built. Since writing starts only after every font has
// succeeded, a missing source or an empty glyph leaves earlier output files untouched.
struct Options {
    std::string fontsDir;
    std::string textFont;
    std::string fontTable;
    std::string sheetDir;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a name in last place is a usage error, whatever the name
        // is. A repeated option overwrites its earlier value.
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--fonts")
            o.fontsDir = value;
        else if (arg == "--text-font")
            o.textFont = value;
        else if (arg == "--font-table")
            o.fontTable = value;
        else if (arg == "--sheet")
            o.sheetDir = value;
        else
            return false;
    }
    // Only the font folder is required; without any output option the fonts are still built, which
    // checks the sources and glyphs.
    return !o.fontsDir.empty();
}

// The source fonts, read once each.
struct Sources {
    std::string dir;
    // Get hands out pointers to these entries. A std::map never moves its elements on insertion,
    // so the pointers survive later loads; a vector would break them.
    std::map<std::string, PcfFont> fonts;
    std::string error;

    const PcfFont* Get(const std::string& name) {
        auto it = fonts.find(name);
        if (it != fonts.end()) return &it->second;
        PcfFont font;
        std::string why;
        if (!ReadPcfFile(dir + "/" + name + ".pcf.gz", font, why)) {
            // Only the first failure is kept, as that is the one reported. The caller gets nullptr
            // and may go on asking for other fonts.
            if (error.empty()) error = why;
            return nullptr;
        }
        return &fonts.emplace(name, std::move(font)).first->second;
    }
};

// The fixed letter A of fonts 10 and 12.
const std::vector<uint16_t> FixedA10 = {0x1C, 0x22, 0x22, 0x22, 0x3E, 0x22, 0x22, 0x00};
// One value per row, 20 in all, with the leftmost of the 12 pixels in bit 11: 0x0306 sets bits 9,
// 8, 2 and 1, which are columns 2, 3, 9 and 10, the two legs of the letter.
const std::vector<uint16_t> FixedA12 = {0x0000, 0x0000, 0x0000, 0x0000, 0x0070, 0x00D8, 0x018C,
                                        0x0306, 0x0306, 0x0306, 0x03FE, 0x0306, 0x0306, 0x0306,
                                        0x0306, 0x0306, 0x0000, 0x0000, 0x0000, 0x0000};

// The layout goes in and the font starts empty; main fills it in place, and the writers look it up
// by number.
struct FontJob {
    int number;  // font number of the graphics library
    CellFontLayout layout;
    CellFont font;
};

bool MakeSpecs(Sources& src, std::vector<FontJob>& jobs) {
    // A failed load puts a null font into the layout, which is why the layouts must not be used
    // when this function returns false.
    auto s = [&](const char* name, int shift = 0) { return CellSource{src.Get(name), shift}; };
    // Shared fallback list for all five fonts, consulted only for glyphs that no direct source
    // supplies.
    const std::vector<CellSource> big = {s("10x20"), s("9x18"), s("8x13"),
                                         s("7x14"),  s("6x13"), s("5x8")};
    jobs = {
        {10,
         {.name = "font 10",
          .width = 6,
          .height = 8,
          .baseline = 7,
          .direct = {s("clR6x8", -1), s("5x8"), s("5x7")},
          .composeDiaeresis = true,
          .scaled = big,
          .fixed = {{0x41, FixedA10}}},
         {}},
        {0,
         {.name = "font 0",
          .width = 8,
          .height = 8,
          .baseline = 7,
          .direct = {s("clR8x8"), s("6x9"), s("5x8")},
          .composeDiaeresis = true,
          .scaled = big},
         {}},
        {8,
         {.name = "font 8",
          .width = 8,
          .height = 14,
          .baseline = 12,
          .direct = {s("7x14"), s("8x13")},
          .scaled = big},
         {}},
        {9,
         {.name = "font 9",
          .width = 8,
          .height = 16,
          .baseline = 13,
          .direct = {s("8x13")},
          .scaled = big},
         {}},
        {12,
         {.name = "font 12",
          .width = 12,
          .height = 20,
          .baseline = 16,
          .lineWidth = 2,
          .direct = {s("10x20")},
          .scaled = big,
          .fixed = {{0x41, FixedA12}}},
         {}},
    };
    // Checked once at the end, after every source has been requested, instead of after each
    // lookup.
    return src.error.empty();
}

// One table as C++: rows of one glyph per line, the code in a comment.
void WriteTable(std::ostream& out, const char* name, const CellFont& f) {
    // Rows wider than 8 pixels take two bytes, so font 12 needs 256 × 20 × 2 = 10240 bytes and the
    // 8 × 16 font 256 × 16 = 4096.
    const bool words = f.width > 8;
    const size_t size = size_t(256) * f.height * (words ? 2 : 1);
    // A const array at namespace scope is otherwise local to its source file; extern makes it
    // linkable from other files.
    out << "extern const uint8_t " << name << "[" << size << "] = {\n";
    for (int code = 0; code < 256; ++code) {
        out << "    ";
        for (int y = 0; y < f.height; ++y) {
            // Two-byte rows are written low byte first: 0x0306 becomes 0x06,0x03. Rows of narrower
            // fonts fill the low bits, so a 6-pixel row uses bits 5 to 0.
            const uint32_t row = CellRow(f, code, y);
            char text[16];
            if (words)
                std::snprintf(text, sizeof text, "0x%02X,0x%02X,", row & 0xFF, row >> 8);
            else
                std::snprintf(text, sizeof text, "0x%02X,", row);
            out << text;
        }
        char comment[16];
        std::snprintf(comment, sizeof comment, "  // %02Xh\n", code);
        out << comment;
    }
    out << "};\n";
}

// Writes through a temporary name in the same folder, so an interrupted build leaves no half file.
bool WriteFile(const std::string& path, const std::string& text) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // A stream that failed to open or to write stays in its failed state, so this one test
        // covers all steps and the rename is skipped. The enclosing block closes the file before
        // it is renamed.
        if (!out.flush()) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// A number without a job yields the first entry, font 10, so the numbers passed here must match
// those set in MakeSpecs.
const FontJob& Job(const std::vector<FontJob>& jobs, int number) {
    for (const auto& j : jobs)
        if (j.number == number) return j;
    return jobs.front();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(
            stderr,
            "usage: fontgen --fonts DIR [--text-font FILE] [--font-table FILE] [--sheet DIR]\n");
        return 2;
    }
    // Declared before jobs and kept until main ends, because the layouts point to fonts stored in
    // it.
    Sources src{o.fontsDir};
    std::vector<FontJob> jobs;
    if (!MakeSpecs(src, jobs)) {
        std::fprintf(stderr,
                     "fontgen: %s\n(the X11 misc fonts come with the Debian package xfonts-base: "
                     "run scripts/install-deps.sh)\n",
                     src.error.c_str());
        return 1;
    }
    // By reference, so the built pixels stay in the job. The first font that fails ends the run
    // before anything is written.
    for (auto& j : jobs) {
        std::string error;
        if (!BuildCellFont(j.layout, j.font, error)) {
            std::fprintf(stderr, "fontgen: %s\n", error.c_str());
            return 1;
        }
    }
    const char* banner =
        "// Generated by fontgen from the X11 misc-fixed and Schumacher clean fonts. Do not "
        "edit.\n";
    if (!o.textFont.empty()) {
        // The whole source text is assembled in memory first, so the file is written in one go.
        std::ostringstream out;
        out << banner << "#include <cstdint>\n\n#include \"platform/machine/video.h\"\n\n";
        WriteTable(out, "TextFont8x16", Job(jobs, 9).font);
        if (!WriteFile(o.textFont, out.str())) {
            std::fprintf(stderr, "fontgen: cannot write %s\n", o.textFont.c_str());
            return 1;
        }
    }
    if (!o.fontTable.empty()) {
        std::ostringstream out;
        out << banner << "#include <cstdint>\n\n#include \"graphics/font_table.h\"\n\n";
        WriteTable(out, "FontGlyphs10", Job(jobs, 10).font);
        WriteTable(out, "FontGlyphs0", Job(jobs, 0).font);
        WriteTable(out, "FontGlyphs8", Job(jobs, 8).font);
        WriteTable(out, "FontGlyphs12", Job(jobs, 12).font);
        if (!WriteFile(o.fontTable, out.str())) {
            std::fprintf(stderr, "fontgen: cannot write %s\n", o.fontTable.c_str());
            return 1;
        }
    }
    if (!o.sheetDir.empty()) {
        // Sheets are named by font number, such as font9.png. The folder must already exist, since
        // opening the file does not create it.
        for (const auto& j : jobs) {
            const std::string path = o.sheetDir + "/font" + std::to_string(j.number) + ".png";
            if (!WriteContactSheet(path, j.font)) {
                std::fprintf(stderr, "fontgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
