#pragma once
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <paradox.h>  // a C header without its own linkage block
}

namespace testsupport {

// A table opened read-only by pxlib, the independent reader.
class PxlibDocument {
public:
    explicit PxlibDocument(const std::string& path);
    ~PxlibDocument();
    PxlibDocument(const PxlibDocument&) = delete;
    PxlibDocument& operator=(const PxlibDocument&) = delete;

    bool open() const { return open_; }
    pxdoc_t* doc() const { return doc_; }
    const pxhead_t& head() const { return *doc_->px_head; }
    // The record's raw bytes, empty when pxlib cannot read it.
    std::vector<char> record(int number) const;
    // An Alpha value as stored (code page 1252), empty when blank.
    std::string alpha(const std::vector<char>& record, int field) const;
    int offset(int field) const;  // of the field within a record

private:
    FILE* file_;
    pxdoc_t* doc_;
    bool open_;
};

}  // namespace testsupport
