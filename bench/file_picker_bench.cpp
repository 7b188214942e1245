// Listing a directory of 16,000 files in the file picker, against the host's own listing.
//
// The directory holds 16,000 files with mixed-case names of 1 to 8 letters
// and ".3dd" or ".3DD", random sizes and times. "host" is opendir/readdir
// with one fstatat per entry and a std::sort of the names; "list" is
// ReadDirectory (drives, directories, the files of mask "*.3DD"),
// SortEntries with the benchmark's key and FormatEntryLine of the first page
// of 22 rows. Counters: ratio = list / host (target at most 3, for each key),
// heap_per_entry = the list's heap bytes per entry, budget_per_entry = the
// names' length + 10 and the slot array's share per entry (target: heap at
// most the budget). BM_GoToRows runs the picker headless with End and Home
// over the list: rows_per_jump = list rows written per jump (target at most
// one page, 22 rows).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dialogs/directory_listing.h"
#include "dialogs/file_entries.h"
#include "dialogs/file_picker.h"
#include "dialogs/text/text_windows.h"
#include "platform/dos/heap.h"
#include "platform/host/system.h"

namespace {

constexpr int FileCount = 16000;
constexpr int PageRows = 22;

// The benchmark directory, made once.
const std::string& BenchDirectory() {
    static const std::string dir = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("kubolux_picker_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directory(path);
        std::mt19937 random(1994);
        std::uniform_int_distribution<int> length(1, 8), letter(0, 51), size(0, 3000000);
        std::uniform_int_distribution<long> when(400000000L, 1700000000L);
        for (int made = 0; made < FileCount;) {
            std::string name;
            for (int n = length(random); n > 0; --n) {
                const int l = letter(random);
                name += static_cast<char>(l < 26 ? 'a' + l : 'A' + l - 26);
            }
            name += made % 2 ? ".3dd" : ".3DD";
            const std::string file = (path / name).string();
            const int fd = open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
            if (fd < 0) continue;  // drawn twice
            if (ftruncate(fd, size(random)) != 0) std::abort();
            const timeval times[2] = {{when(random), 0}, {when(random), 0}};
            futimes(fd, times);
            close(fd);
            ++made;
        }
        std::atexit([] { std::filesystem::remove_all(BenchDirectory()); });
        return path.string();
    }();
    return dir;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The host's own listing: names and stat records, the names sorted.
std::size_t HostListing(const std::string& dir) {
    DIR* stream = opendir(dir.c_str());
    if (!stream) std::abort();
    std::vector<std::string> names;
    struct stat info;
    while (dirent* entry = readdir(stream)) {
        if (fstatat(dirfd(stream), entry->d_name, &info, 0) == 0) names.emplace_back(entry->d_name);
    }
    closedir(stream);
    std::sort(names.begin(), names.end());
    return names.size();
}

std::size_t PickerListing(const std::string& dir, char key) {
    FileMasks masks;
    masks[0] = "*.3DD";
    FreeEntries();
    ReadDirectory(dir + "/", masks, 1, false);
    SortEntries(key);
    std::size_t characters = 0;
    for (int32_t i = 0; i < Entries.count && i < PageRows; ++i)
        characters += FormatEntryLine(Entries.slots[i]).size();
    return characters;
}

void BM_ListingVsHost(benchmark::State& state) {
    const char key = "NESTU"[state.range(0)];
    const std::string& dir = BenchDirectory();
    double hostTime = 0, listTime = 0;
    std::size_t heap = 0, budget = 0;
    for (auto _ : state) {
        const auto h0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(HostListing(dir));
        const auto h1 = std::chrono::steady_clock::now();
        FreeEntries();
        const std::size_t before = HeapInUse();
        const auto l0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PickerListing(dir, key));
        const auto l1 = std::chrono::steady_clock::now();
        heap = HeapInUse() - before;
        budget = static_cast<std::size_t>(Entries.capacity) * sizeof(void*);
        for (int32_t i = 0; i < Entries.count; ++i)
            budget += EntryName(Entries.slots[i]).size() + 10;
        hostTime += Seconds(h1 - h0);
        listTime += Seconds(l1 - l0);
        state.SetIterationTime(Seconds(l1 - l0));
    }
    const double n = static_cast<double>(state.iterations()), entries = Entries.count;
    state.counters["entries"] = entries;
    state.counters["host_ms"] = hostTime / n * 1e3;
    state.counters["list_ms"] = listTime / n * 1e3;
    state.counters["ratio"] = listTime / hostTime;
    state.counters["heap_per_entry"] = static_cast<double>(heap) / entries;
    state.counters["budget_per_entry"] = static_cast<double>(budget) / entries;
    FreeEntries();
}

BENCHMARK(BM_ListingVsHost)
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The picker on the benchmark directory: once with Esc only, once with End,
// Home and Esc; the difference is what the two jumps wrote.
void BM_GoToRows(benchmark::State& state) {
    const std::string& dir = BenchDirectory();
    setenv("KUBOLUX_VIDEO", "headless", 1);
    setenv("KUBOLUX_KEYS", "Esc End Home Esc", 1);
    char name[] = "file_picker_bench";
    char* argv[] = {name, nullptr};
    PlatformStart(1, argv, ProgramKind::Text);
    TextWindowsInit();
    uint32_t plain = 0, jumps = 0;
    for (auto _ : state) {
        std::string result;
        uint32_t before = PickerRowsDrawn;
        SelectFile(result, dir + "/*.3DD", false, false, 'N', 1, 1, 40, 24, IgnorePickerKey);
        plain = PickerRowsDrawn - before;
        RememberedIndex = 32767;
        before = PickerRowsDrawn;
        SelectFile(result, dir + "/*.3DD", false, false, 'N', 1, 1, 40, 24, IgnorePickerKey);
        jumps = PickerRowsDrawn - before - plain;
    }
    state.counters["rows_per_jump"] = jumps / 2.0;
    state.counters["page_rows"] = PageRows;
}

BENCHMARK(BM_GoToRows)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
