/*
 * Builds a multipart/form-data body by appending one part per field or file, each opened by a
 * boundary line. Finish adds the closing boundary line without changing what was added, so it may
 * be called more than once.
 */
#include "crash/delivery/web/MultipartBody.h"

#include <cstdio>
#include <random>

namespace faultra {

TMultipartBody::TMultipartBody() : boundary_(27, '-') {
    // One generator serves all bodies and is seeded once; each group is 0000 to FFFE, for example
    // 4660 prints as 1234.
    static std::mt19937 numbers{std::random_device{}()};
    std::uniform_int_distribution<unsigned> below65535(0, 65534);
    for (int i = 0; i < 3; ++i) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "%04X", below65535(numbers));
        boundary_ += hex;
    }
}

void TMultipartBody::AddField(const std::string& name, const std::string& value) {
    body_ += "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + name + "\";\r\n\r\n" + value + "\r\n";
}

void TMultipartBody::AddFile(const std::string& name, const std::string& fileName, const std::string& bytes) {
    body_ += "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName +
             "\";\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n";
}

}  // namespace faultra
