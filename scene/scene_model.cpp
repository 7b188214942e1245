// scene_model.cpp -- the scene table and its block stores of corners and points.
#include "scene/scene_model.h"

#include <cstring>

#include "platform/dos/heap.h"
#include "scene/sphere.h"

// Keeps the scene's bodies in a fixed table and their corners and points in two stores that grow
// block by block. StartBody opens a body at the current ends of both stores, so one body's records
// must all be appended before the next body opens. Every block and block table passes through
// SceneAllocate and SceneRelease, which keep the byte counts. FreeScene empties both stores and
// the table together, because bodies hold store indices.
Body Bodies[MaxBodies + 1];
uint16_t BodyCount = 0;
uint16_t TotalPolygons = 0;
uint16_t PrecisionFactor = 3;
Rgb ShadePalette[256];

Corner** CornerBlocks = nullptr;
ScenePoint** PointBlocks = nullptr;
uint32_t SceneCornerTotal = 0;
uint32_t ScenePointTotal = 0;

namespace {

constexpr uint32_t CornersPerBlock = 1u << CornerBlockShift;
constexpr uint32_t PointsPerBlock = 1u << PointBlockShift;

uint32_t cornerTableSize = 0;  // entries of CornerBlocks
uint32_t pointTableSize = 0;   // entries of PointBlocks

std::size_t memoryInUse = 0;
std::size_t memoryPeak = 0;

// Makes room for block number `block` in a block table, doubling it.
template <typename T>
bool GrowTable(T**& table, uint32_t& size, uint32_t block) {
    if (block < size) return true;
    // One doubling is enough, since block numbers rise by one: 64 entries serve blocks 0 to 63,
    // and block 64 makes it 128.
    uint32_t newSize = size == 0 ? 64 : size * 2;
    auto** grown = static_cast<T**>(SceneAllocate(newSize * sizeof(T*)));
    if (grown == nullptr) return false;
    if (size > 0) std::memcpy(grown, table, size * sizeof(T*));
    // Only the table of pointers is replaced; the blocks stay put, so references to records
    // survive. On the first call the table is null and nothing is released.
    SceneRelease(table, size * sizeof(T*));
    table = grown;
    size = newSize;
    return true;
}

// Appends one record to a block store; a new block is taken when the last is full.
template <typename T>
bool Append(T**& table, uint32_t& tableSize, uint32_t& total, uint32_t shift, const T& record,
            uint32_t& index) {
    // With shift 13, total 8192 gives block 1, slot 0, so a new block is due; total 8193 gives
    // slot 1 of that block.
    uint32_t block = total >> shift;
    uint32_t slot = total & ((1u << shift) - 1);
    if (slot == 0) {
        if (total == UINT32_MAX) return false;
        if (!GrowTable(table, tableSize, block)) return false;
        auto* fresh = static_cast<T*>(SceneAllocate(sizeof(T) << shift));
        if (fresh == nullptr) return false;
        table[block] = fresh;
    }
    table[block][slot] = record;
    // The total rises only after the record is stored, so a failed allocation leaves it unchanged
    // and a table already grown is used by the next attempt.
    index = total++;
    return true;
}

// Frees the blocks of a store and its table.
template <typename T>
void ReleaseStore(T**& table, uint32_t& tableSize, uint32_t& total, uint32_t shift) {
    // Rounds up to count a partly filled block: 8193 corners give 2 blocks.
    uint32_t blocks = (total + (1u << shift) - 1) >> shift;
    for (uint32_t b = 0; b < blocks; ++b) SceneRelease(table[b], sizeof(T) << shift);
    SceneRelease(table, tableSize * sizeof(T*));
    table = nullptr;
    tableSize = 0;
    total = 0;
}

}  // namespace

bool AppendCornerInNewBlock(const Corner& corner, uint32_t& index) {
    return Append(CornerBlocks, cornerTableSize, SceneCornerTotal, CornerBlockShift, corner, index);
}

bool AppendPointInNewBlock(const ScenePoint& point, uint32_t& index) {
    return Append(PointBlocks, pointTableSize, ScenePointTotal, PointBlockShift, point, index);
}

bool StartBody() {
    if (BodyCount >= MaxBodies) return false;
    ++BodyCount;
    Body& body = Bodies[BodyCount];
    body = Body{};
    body.Corners = SceneCornerTotal;
    body.Points = ScenePointTotal;
    ResetWindow();
    return true;
}

void FreeScene() {
    ReleaseStore(CornerBlocks, cornerTableSize, SceneCornerTotal, CornerBlockShift);
    ReleaseStore(PointBlocks, pointTableSize, ScenePointTotal, PointBlockShift);
    for (Body& body : Bodies) body = Body{};
    BodyCount = 0;
    TotalPolygons = 0;
    ResetWindow();
}

void* SceneAllocate(std::size_t size) {
    void* block = HeapAllocate(size);
    if (block == nullptr) return nullptr;
    memoryInUse += size;
    if (memoryInUse > memoryPeak) memoryPeak = memoryInUse;
    return block;
}

// The size must equal the one allocated, or the count in use drifts.
void SceneRelease(void* block, std::size_t size) {
    if (block == nullptr) return;
    HeapFree(block, size);
    memoryInUse -= size;
}

std::size_t SceneMemoryInUse() {
    return memoryInUse;
}
std::size_t SceneMemoryPeak() {
    return memoryPeak;
}
void ResetSceneMemoryPeak() {
    // Restarts from the present use, not zero, so the peak is never below what is held.
    memoryPeak = memoryInUse;
}
