#pragma once
#include <string>

namespace faultra {

// A multipart/form-data body with a boundary of 27 hyphens and three random
// 16-bit numbers in hexadecimal. Each Content-Disposition line ends with ";".
class TMultipartBody {
public:
    TMultipartBody();

    const std::string& Boundary() const { return boundary_; }
    std::string ContentTypeHeader() const { return "Content-Type: multipart/form-data; boundary=" + boundary_; }

    void AddField(const std::string& name, const std::string& value);
    void AddFile(const std::string& name, const std::string& fileName, const std::string& bytes);
    // The body with its closing boundary line.
    std::string Finish() const { return body_ + "--" + boundary_ + "--\r\n"; }

private:
    std::string boundary_;
    std::string body_;
};

}  // namespace faultra
