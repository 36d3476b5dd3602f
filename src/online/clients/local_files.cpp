/*
 * Reads a whole file into memory, up to a size limit, and keeps a missing file apart from one that
 * cannot be read. `out` is meaningful only with Ok, and `why` is set only with Failed.
 */
#include "online/clients/local_files.hpp"

#include <fstream>

namespace ludo::clients {

FileRead ReadLimited(const std::filesystem::path& file, std::size_t maxBytes, std::string& out, std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // Tested before `ec`, which may be set for a missing file too.
    if (status.type() == std::filesystem::file_type::not_found) return FileRead::Missing;
    if (ec) {
        why = file.string() + ": " + ec.message();
        return FileRead::Failed;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = file.string() + " is not a file";
        return FileRead::Failed;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        why = file.string() + ": " + ec.message();
        return FileRead::Failed;
    }
    // Checked before the buffer is allocated; a file of exactly `maxBytes` passes.
    if (size > maxBytes) {
        why = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
        return FileRead::Failed;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot open " + file.string();
        return FileRead::Failed;
    }
    out.assign(static_cast<std::size_t>(size), '\0');
    in.read(out.data(), static_cast<std::streamsize>(size));
    // Fewer bytes than measured, for instance because the file shrank meanwhile, count as a
    // failure.
    if (in.gcount() != static_cast<std::streamsize>(size)) {
        why = "cannot read " + file.string();
        return FileRead::Failed;
    }
    return FileRead::Ok;
}

}  // namespace ludo::clients
