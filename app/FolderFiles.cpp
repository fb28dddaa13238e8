/*
 * Walks a folder tree and removes whatever is not a real directory.
 */
#include "app/FolderFiles.h"

#include <filesystem>

int DeleteFilesInFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        std::error_code kind;
        // The link test comes first because is_directory follows links and would spare one to a
        // folder.
        if (it->is_symlink(kind) || !it->is_directory(kind))
            fs::remove(it->path(), kind);
    }
    return 1;
}
