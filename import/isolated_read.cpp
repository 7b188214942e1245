// isolated_read.cpp -- ReadMesh in a child; its bodies sent back as counts and arrays.
#include "import/isolated_read.h"

#include <algorithm>
#include <type_traits>

#include "import/mesh_precheck.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"

namespace {

// What the child sends: progress records while it reads, then the result: its
// head, the detail, the bodies (colour, polygon count, part count, the part
// numbers), the parts, polygon sizes, corners, the animation's poses, each
// remark and note as its length and text, and an end mark.
constexpr uint32_t ProgressTag = 0x474F5250;  // "PROG": a float, the share done
constexpr uint32_t ResultTag = 0x554C5352;    // "RSLT": the result follows
constexpr uint32_t ResultEnd = 0x45444E45;    // "ENDE" after the last note: all was sent

struct ResultHead {
    uint32_t error = 0;  // MeshError
    uint32_t detailBytes = 0;
    uint32_t bodies = 0;
    uint32_t remarks = 0;
    uint32_t notes = 0;
    uint32_t meshCount = 0;
    uint64_t parts = 0;
    uint64_t polygons = 0;
    uint64_t corners = 0;
    uint64_t poses = 0;
    uint32_t pictures = 0;
    double scale = 0.0;
};

struct BodyHead {
    Rgb colour;
    uint32_t polygons = 0;
    uint32_t parts = 0;
};

static_assert(std::is_trivially_copyable_v<MeshPart> && std::is_trivially_copyable_v<Point> &&
              std::is_trivially_copyable_v<MeshPose>);

constexpr uint32_t MaxRemarkBytes = 4096;

// Arrays of this size and more are copied by the parent straight out of the
// child's memory; only their addresses go through the pipe.
constexpr size_t CopiedBytes = size_t{1} << 20;

struct SentArray {
    const void* data;
    size_t bytes;
};
std::vector<SentArray> AddressesSent;  // in the child, in the order sent

template <typename Array>
bool Send(const Array& items) {
    const size_t bytes = items.size() * sizeof(items[0]);
    if (bytes < CopiedBytes) return ChildWrite(items.data(), bytes);
    const uint64_t address = reinterpret_cast<uintptr_t>(items.data());
    AddressesSent.push_back({items.data(), bytes});
    return ChildWrite(&address, sizeof address);
}

// After the end mark: the arrays themselves when the parent could not copy them.
bool SendArraysIfAsked() {
    char reply = 0;
    if (AddressesSent.empty()) return true;
    if (!ChildAwaitReply(reply)) return false;
    for (const SentArray& array : AddressesSent)
        if (reply == 'S' && !ChildWrite(array.data, array.bytes)) return false;
    return true;
}

bool SendTexts(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        const uint32_t bytes = static_cast<uint32_t>(std::min<size_t>(text.size(), MaxRemarkBytes));
        if (!ChildWrite(&bytes, sizeof bytes) || !ChildWrite(text.data(), bytes)) return false;
    }
    return true;
}

void SendProgress(float done) {
    ChildWrite(&ProgressTag, sizeof ProgressTag) && ChildWrite(&done, sizeof done);
}

struct ChildRead {
    std::string fileName;
    MeshReadOptions options;
};

int ReadInChild(void* context) {
    const ChildRead& read = *static_cast<const ChildRead*>(context);
    MeshReadOptions options = read.options;  // an open file is the child's own copy now
    if (options.progress != nullptr) options.progress = SendProgress;
    // Large arrays go to the pipe by reference (ChildWrite): their pages must
    // stay as they are until the parent has read them, so the mesh is never
    // freed here (the child ends right after).
    MeshScene& mesh = *new MeshScene;
    std::string detail;
    const MeshError error = ReadMesh(read.fileName, options, mesh, detail);
    ResultHead head;
    head.error = static_cast<uint32_t>(error);
    head.detailBytes = static_cast<uint32_t>(std::min<size_t>(detail.size(), MaxRemarkBytes));
    head.bodies = static_cast<uint32_t>(mesh.bodies.size());
    head.remarks = static_cast<uint32_t>(mesh.remarks.size());
    head.notes = static_cast<uint32_t>(mesh.notes.size());
    head.meshCount = mesh.meshCount;
    head.parts = mesh.parts.size();
    head.polygons = mesh.polygonSizes.size();
    head.corners = mesh.corners.size();
    head.poses = mesh.animation.poses.size();
    head.pictures = mesh.animation.pictures;
    head.scale = mesh.scale;
    bool sent = ChildWrite(&ResultTag, sizeof ResultTag) && ChildWrite(&head, sizeof head) &&
                ChildWrite(detail.data(), head.detailBytes);
    for (const MeshBody& body : mesh.bodies) {
        const BodyHead b{body.Colour, body.PolygonCount, static_cast<uint32_t>(body.parts.size())};
        sent = sent && ChildWrite(&b, sizeof b) && Send(body.parts);
    }
    sent = sent && Send(mesh.parts) && Send(mesh.polygonSizes) && Send(mesh.corners) &&
           Send(mesh.animation.poses) && SendTexts(mesh.remarks) && SendTexts(mesh.notes) &&
           ChildWrite(&ResultEnd, sizeof ResultEnd) && SendArraysIfAsked();
    return sent ? 0 : 1;
}

struct ArrayToCopy {
    void* data;
    size_t bytes;
    uint64_t address;  // in the child
};

// An array of `count` items; a large one is only noted in `copies` here
// (CopyArrays).
template <typename Array>
bool Receive(ChildProcess& child, Array& items, uint64_t count, std::vector<ArrayToCopy>& copies) {
    const size_t bytes = static_cast<size_t>(count) * sizeof(items[0]);
    items.resize(static_cast<size_t>(count));
    if (bytes < CopiedBytes) return ReadFromChild(child, items.data(), bytes);
    uint64_t address = 0;
    if (!ReadFromChild(child, &address, sizeof address)) return false;
    copies.push_back({items.data(), bytes, address});
    return true;
}

// The large arrays out of the child's memory, or, where the host forbids
// that, sent by the child.
bool CopyArrays(ChildProcess& child, const std::vector<ArrayToCopy>& copies) {
    if (copies.empty()) return true;
    bool copied = true;
    for (const ArrayToCopy& copy : copies)
        copied = copied && CopyFromChild(child, copy.address, copy.data, copy.bytes);
    if (!ReplyToChild(child, copied ? 'D' : 'S')) return copied;
    for (const ArrayToCopy& copy : copies)
        if (!copied && !ReadFromChild(child, copy.data, copy.bytes)) return false;
    return true;
}

bool ReceiveTexts(ChildProcess& child, std::vector<std::string>& texts, uint32_t count) {
    for (uint32_t r = 0; r < count; ++r) {
        uint32_t bytes = 0;
        if (!ReadFromChild(child, &bytes, sizeof bytes) || bytes > MaxRemarkBytes) return false;
        std::string& text = texts.emplace_back(bytes, '\0');
        if (!ReadFromChild(child, text.data(), bytes)) return false;
    }
    return true;
}

// The child's progress passed on, up to the result's tag.
bool AwaitResult(ChildProcess& child, void (*progress)(float done)) {
    for (;;) {
        uint32_t tag = 0;
        if (!ReadFromChild(child, &tag, sizeof tag)) return false;
        if (tag == ResultTag) return true;
        float done = 0.0f;
        if (tag != ProgressTag || !ReadFromChild(child, &done, sizeof done)) return false;
        if (progress != nullptr && done >= 0.0f && done <= 1.0f) progress(done);
    }
}

// The child's bodies into `mesh`, each count checked before it is believed.
bool ReceiveMesh(ChildProcess& child, uint64_t limitBytes, void (*progress)(float done),
                 MeshScene& mesh, std::string& detail, MeshError& error) {
    if (!AwaitResult(child, progress)) return false;
    ResultHead head;
    if (!ReadFromChild(child, &head, sizeof head)) return false;
    if (head.error > static_cast<uint32_t>(MeshError::NoAnimation) ||
        head.detailBytes > MaxRemarkBytes || head.bodies > MaxBodies ||
        head.remarks > MaxRemarkBytes || head.notes > MaxRemarkBytes ||
        head.parts > limitBytes / sizeof(MeshPart) ||
        head.polygons > limitBytes / sizeof(uint32_t) ||
        head.corners > limitBytes / sizeof(Point) || head.poses > limitBytes / sizeof(MeshPose) ||
        head.poses != uint64_t{head.pictures} * head.bodies)
        return false;
    error = static_cast<MeshError>(head.error);
    detail.resize(head.detailBytes);
    if (!ReadFromChild(child, detail.data(), detail.size())) return false;
    mesh.bodies.resize(head.bodies);
    std::vector<ArrayToCopy> copies;
    uint64_t polygons = 0;
    for (MeshBody& body : mesh.bodies) {
        BodyHead b;
        if (!ReadFromChild(child, &b, sizeof b) || b.parts > head.parts ||
            !Receive(child, body.parts, b.parts, copies))
            return false;
        body.Colour = b.colour;
        body.PolygonCount = b.polygons;
        polygons += b.polygons;
    }
    if (!Receive(child, mesh.parts, head.parts, copies) ||
        !Receive(child, mesh.polygonSizes, head.polygons, copies) ||
        !Receive(child, mesh.corners, head.corners, copies) ||
        !Receive(child, mesh.animation.poses, head.poses, copies) ||
        !ReceiveTexts(child, mesh.remarks, head.remarks) ||
        !ReceiveTexts(child, mesh.notes, head.notes))
        return false;
    uint32_t end = 0;
    if (!ReadFromChild(child, &end, sizeof end) || end != ResultEnd || !CopyArrays(child, copies))
        return false;
    mesh.meshCount = head.meshCount;
    mesh.scale = head.scale;
    mesh.animation.pictures = head.pictures;
    // Counts that belong together (checked once all is here): every body's parts,
    // every part's polygons and corners inside the arrays.
    for (const MeshBody& body : mesh.bodies)
        for (uint32_t part : body.parts)
            if (part >= head.parts) return false;
    uint64_t corners = 0;
    for (uint32_t size : mesh.polygonSizes) corners += size;
    for (const MeshPart& part : mesh.parts)
        if (uint64_t{part.firstPolygon} + part.polygonCount > head.polygons ||
            part.firstCorner > head.corners)
            return false;
    return polygons == mesh.polygonSizes.size() && corners == mesh.corners.size();
}

uint64_t FileSizeOf(const std::string& fileName) {
    DosFile file;
    if (DosOpen(fileName, DosAccess::Read, file) != 0) return 0;
    const uint64_t size = DosFileSize(file);
    DosClose(file);
    return size;
}

}  // namespace

ChildLimits MeshReadLimits(uint64_t fileSize) {
    constexpr uint64_t MiB = uint64_t{1} << 20;
    ChildLimits limits;
    limits.memoryBytes = std::min<uint64_t>(HostMemoryBytes() / 4, 3072 * MiB);
    if (limits.memoryBytes == 0) limits.memoryBytes = 3072 * MiB;
    limits.cpuSeconds = static_cast<uint32_t>(std::min<uint64_t>(4 + fileSize / (4 * MiB), 3600));
    limits.stackBytes = 8 * MiB;
    limits.wallMilliseconds = limits.cpuSeconds * 2000 + 2000;
    return limits;
}

MeshError ReadMeshIsolated(const std::string& fileName, const MeshReadOptions& options,
                           MeshScene& mesh, std::string& detail, std::string& reason,
                           const ChildLimits& limits) {
    FinishMeshRead();  // no thread of an earlier read goes into the child
    // The child reads through its own copy of an open file; this process's copy is closed.
    struct CloseOpened {
        DosFile* file;
        ~CloseOpened() {
            if (file != nullptr) DosClose(*file);
        }
    } closeOpened{options.opened};
    mesh = MeshScene{};
    reason = MeshErrorText(MeshError::Refused);
    if (MeshPlainlyBroken(fileName, detail)) return MeshError::Refused;

    ChildProcess child;
    ChildRead read{fileName, options};
    if (!StartChild(limits, ReadInChild, &read, child)) {
        reason = MeshErrorText(MeshError::NoMemory);
        return MeshError::NoMemory;
    }
    MeshError error = MeshError::Refused;
    const uint64_t limitBytes = limits.memoryBytes != 0 ? limits.memoryBytes : uint64_t{1} << 40;
    int code = 0;
    ChildEnd end = ChildEnd::MemoryLimit;
    if (ReceiveMesh(child, limitBytes, options.progress, mesh, detail, error)) {
        ReleaseChild(child);  // all is here; its end is not waited for
        reason = MeshErrorText(error);
        if (error != MeshError::None) mesh = MeshScene{};
        // The child's own shortage is the file's size, not the program's.
        if (error != MeshError::NoMemory) return error;
    } else {
        end = EndChild(child, code, true);
    }
    mesh = MeshScene{};
    const uint64_t mib = limits.memoryBytes >> 20;
    switch (end) {
        case ChildEnd::MemoryLimit:
            reason = std::string("zu groß zum Lesen (mehr als "_cp437) + std::to_string(mib) +
                     " MB Speicher)";
            detail = "Speichergrenze beim Lesen erreicht";
            break;
        case ChildEnd::TimeLimit:
            reason = std::string("zu groß zum Lesen (mehr als "_cp437) +
                     std::to_string(limits.cpuSeconds) + " s Rechenzeit)";
            detail = "Zeitgrenze beim Lesen erreicht";
            break;
        case ChildEnd::StackOverflow:
            reason = "zu tief verschachtelt";
            detail = "Stapelgrenze beim Lesen erreicht";
            break;
        default:
            detail = end == ChildEnd::Crashed
                         ? "Absturz beim Lesen (Signal " + std::to_string(code) + ")"
                         : "Lesen abgebrochen";
            break;
    }
    return MeshError::Refused;
}

MeshError ReadMeshIsolated(const std::string& fileName, const MeshReadOptions& options,
                           MeshScene& mesh, std::string& detail, std::string& reason) {
    return ReadMeshIsolated(fileName, options, mesh, detail, reason,
                            MeshReadLimits(FileSizeOf(fileName)));
}
