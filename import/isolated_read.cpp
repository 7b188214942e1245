// isolated_read.cpp -- ReadMesh in a child; its bodies sent back as counts and arrays.
#include "import/isolated_read.h"

#include <algorithm>
#include <type_traits>

#include "import/mesh_precheck.h"
#include "platform/cp437.h"
#include "platform/dos.h"

namespace {

// What the child sends first; the arrays follow in this order: detail,
// bodies, polygon sizes, corners, then each remark as its length and text.
struct ResultHead {
    uint32_t error = 0;  // MeshError
    uint32_t detailBytes = 0;
    uint32_t bodies = 0;
    uint32_t remarks = 0;
    uint64_t polygons = 0;
    uint64_t corners = 0;
    uint32_t meshCount = 0;
    double scale = 0.0;
};

static_assert(std::is_trivially_copyable_v<MeshBody> && std::is_trivially_copyable_v<Point>);

constexpr uint32_t MaxRemarkBytes = 4096;
constexpr uint32_t ResultEnd = 0x45444E45;  // "ENDE" after the last remark: all was sent

template <typename T>
bool Send(const std::vector<T>& items) {
    return ChildWrite(items.data(), items.size() * sizeof(T));
}

int ReadInChild(void* context) {
    const std::string& fileName = *static_cast<const std::string*>(context);
    MeshScene mesh;
    std::string detail;
    const MeshError error = ReadMesh(fileName, mesh, detail);
    ResultHead head;
    head.error = static_cast<uint32_t>(error);
    head.detailBytes = static_cast<uint32_t>(std::min<size_t>(detail.size(), MaxRemarkBytes));
    head.bodies = static_cast<uint32_t>(mesh.bodies.size());
    head.remarks = static_cast<uint32_t>(mesh.remarks.size());
    head.polygons = mesh.polygonSizes.size();
    head.corners = mesh.corners.size();
    head.meshCount = mesh.meshCount;
    head.scale = mesh.scale;
    bool sent = ChildWrite(&head, sizeof head) && ChildWrite(detail.data(), head.detailBytes) &&
                Send(mesh.bodies) && Send(mesh.polygonSizes) && Send(mesh.corners);
    for (const std::string& remark : mesh.remarks) {
        const uint32_t bytes =
            static_cast<uint32_t>(std::min<size_t>(remark.size(), MaxRemarkBytes));
        sent = sent && ChildWrite(&bytes, sizeof bytes) && ChildWrite(remark.data(), bytes);
    }
    sent = sent && ChildWrite(&ResultEnd, sizeof ResultEnd);
    return sent ? 0 : 1;
}

template <typename T>
bool Receive(ChildProcess& child, std::vector<T>& items, uint64_t count) {
    items.resize(static_cast<size_t>(count));
    return ReadFromChild(child, items.data(), items.size() * sizeof(T));
}

// The child's bodies into `mesh`, each count checked before it is believed.
bool ReceiveMesh(ChildProcess& child, uint64_t limitBytes, MeshScene& mesh, std::string& detail,
                 MeshError& error) {
    ResultHead head;
    if (!ReadFromChild(child, &head, sizeof head)) return false;
    if (head.error > static_cast<uint32_t>(MeshError::NoMemory) ||
        head.detailBytes > MaxRemarkBytes || head.bodies > MaxBodies || head.remarks > MaxBodies ||
        head.polygons > limitBytes / sizeof(uint32_t) || head.corners > limitBytes / sizeof(Point))
        return false;
    error = static_cast<MeshError>(head.error);
    detail.resize(head.detailBytes);
    if (!ReadFromChild(child, detail.data(), detail.size()) ||
        !Receive(child, mesh.bodies, head.bodies) ||
        !Receive(child, mesh.polygonSizes, head.polygons) ||
        !Receive(child, mesh.corners, head.corners))
        return false;
    for (uint32_t r = 0; r < head.remarks; ++r) {
        uint32_t bytes = 0;
        if (!ReadFromChild(child, &bytes, sizeof bytes) || bytes > MaxRemarkBytes) return false;
        std::string& remark = mesh.remarks.emplace_back(bytes, '\0');
        if (!ReadFromChild(child, remark.data(), bytes)) return false;
    }
    uint32_t end = 0;
    if (!ReadFromChild(child, &end, sizeof end) || end != ResultEnd) return false;
    mesh.meshCount = head.meshCount;
    mesh.scale = head.scale;
    // Counts that belong together.
    uint64_t polygons = 0, corners = 0;
    for (const MeshBody& body : mesh.bodies) polygons += body.PolygonCount;
    for (uint32_t size : mesh.polygonSizes) corners += size;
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

MeshError ReadMeshIsolated(const std::string& fileName, MeshScene& mesh, std::string& detail,
                           std::string& reason, const ChildLimits& limits) {
    FinishMeshRead();  // no thread of an earlier read goes into the child
    mesh = MeshScene{};
    reason = MeshErrorText(MeshError::Refused);
    if (MeshPlainlyBroken(fileName, detail)) return MeshError::Refused;

    ChildProcess child;
    std::string name = fileName;
    if (!StartChild(limits, ReadInChild, &name, child)) {
        reason = MeshErrorText(MeshError::NoMemory);
        return MeshError::NoMemory;
    }
    MeshError error = MeshError::Refused;
    const uint64_t limitBytes = limits.memoryBytes != 0 ? limits.memoryBytes : uint64_t{1} << 40;
    int code = 0;
    ChildEnd end = ChildEnd::MemoryLimit;
    if (ReceiveMesh(child, limitBytes, mesh, detail, error)) {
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

MeshError ReadMeshIsolated(const std::string& fileName, MeshScene& mesh, std::string& detail,
                           std::string& reason) {
    return ReadMeshIsolated(fileName, mesh, detail, reason, MeshReadLimits(FileSizeOf(fileName)));
}
