// scene_export.cpp -- ExportScene: the format by the extension, the glTF file beside its target.
#include "export/scene_export.h"

#include "export/gltf_export.h"
#include "export/mesh_export.h"
#include "import/file_beside.h"
#include "platform/dos/dos.h"

// Picks the export format from the file name and carries out the export. Formats other than glTF
// go to WriteMeshFile; glTF is written to a new file beside the target, which is renamed to the
// target only after writing and closing succeeded. The first error code met stays in the result.
ExportFormat ExportFormatOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A dot before the name starts belongs to a directory, as in A.B\SCENE, and begins no
    // extension.
    if (dot == std::string::npos || dot < DosNameStart(path)) return ExportFormat::None;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (extension == "glb") return ExportFormat::Glb;
    if (extension == "gltf") return ExportFormat::Gltf;
    if (extension == "obj") return ExportFormat::Obj;
    if (extension == "ply") return ExportFormat::Ply;
    if (extension == "stl") return ExportFormat::Stl;
    return ExportFormat::None;
}

ExportResult ExportScene(const std::string& path, ExportFormat format, const SequenceView& view,
                         const SceneSequence* sequence, int fps) {
    ExportResult result;
    if (format != ExportFormat::Glb && format != ExportFormat::Gltf) {
        WriteMeshFile(path, format, result);
        return result;
    }
    if ((result.error = CheckReplaceable(path)) != 0) return result;
    DosFile file;
    std::string newPath;
    if ((result.error = CreateBeside(path, "EXPW", file, newPath)) != 0) return result;
    WriteGltf(file, format == ExportFormat::Glb, view, sequence, fps, result);
    // The file is closed even after a failed write, whose error code is kept over the one from
    // closing.
    if (const uint16_t closed = DosClose(file); result.error == 0) result.error = closed;
    if (result.error == 0) result.error = DosRename(newPath, DosResolvePath(path));
    if (result.error != 0) DosErase(newPath);
    return result;
}
