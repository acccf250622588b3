#include "crash/delivery/Md5.h"

#include <gcrypt.h>

namespace faultra {

Md5Digest Md5(std::string_view bytes) {
    // libgcrypt wants its version check before any other call; once is enough.
    [[maybe_unused]] static const char* const version = gcry_check_version(nullptr);
    Md5Digest digest{};
    gcry_md_hash_buffer(GCRY_MD_MD5, digest.data(), bytes.data(), bytes.size());
    return digest;
}

}  // namespace faultra
