#include "lfile_checksum.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <xxhash.h>

uint64_t Checksum(std::string_view Bytes) {
    return XXH3_64bits(Bytes.data(), Bytes.size());
}

TFileView::TFileView(int Fd) {
    struct stat status {};
    if (Fd < 0 || ::fstat(Fd, &status) != 0) {
        return;
    }
    fSize = static_cast<size_t>(status.st_size);
    if (fSize == 0) {
        fReadable = true;
        return;
    }
    // Populated at once: the whole file is read right after, and faulting it in page by page costs more.
    void* data = ::mmap(nullptr, fSize, PROT_READ, MAP_SHARED | MAP_POPULATE, Fd, 0);
    if (data == MAP_FAILED) {
        fSize = 0;
        return;
    }
    fData = data;
    fReadable = true;
}

TFileView::~TFileView() {
    if (fData) {
        ::munmap(fData, fSize);
    }
}

std::string_view TFileView::Range(uint64_t Offset, uint64_t Length) const {
    if (Offset > fSize || Length > fSize - Offset) {
        return {};
    }
    return Bytes().substr(static_cast<size_t>(Offset), static_cast<size_t>(Length));
}
