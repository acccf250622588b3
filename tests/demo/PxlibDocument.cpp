/*
 * Wraps one pxlib document over a file opened for binary reading, and the destructor releases
 * both. record returns a record's raw bytes, and offset and alpha locate and decode fields within
 * those bytes using pxlib's field widths.
 */
#include "PxlibDocument.h"

namespace testsupport {

PxlibDocument::PxlibDocument(const std::string& path) : file_(std::fopen(path.c_str(), "rb")), doc_(PX_new()) {
    // open_ stays false when fopen fails or PX_open_fp returns nonzero, and the destructor then
    // skips PX_close.
    open_ = file_ && PX_open_fp(doc_, file_) == 0;
}

PxlibDocument::~PxlibDocument() {
    if (open_) PX_close(doc_);
    PX_delete(doc_);
    if (file_) std::fclose(file_);
}

std::vector<char> PxlibDocument::record(int number) const {
    std::vector<char> data(size_t(PX_get_recordsize(doc_)));
    if (!PX_get_record(doc_, number, data.data())) data.clear();
    return data;
}

int PxlibDocument::offset(int field) const {
    int at = 0;
    // Fields are packed end to end, so a field's offset is the sum of the widths before it; widths
    // 4 and 30 put field 2 at 34.
    for (int i = 0; i < field; ++i) at += PX_get_field(doc_, i)->px_flen;
    return at;
}

std::string PxlibDocument::alpha(const std::vector<char>& record, int field) const {
    char* text = nullptr;
    const int length = PX_get_field(doc_, field)->px_flen;
    if (PX_get_data_alpha(doc_, const_cast<char*>(record.data()) + offset(field), length, &text) <= 0) return {};
    std::string value(text);
    // The text pxlib returns is copied first, then released through the document's own free.
    doc_->free(doc_, text);
    return value;
}

}  // namespace testsupport
