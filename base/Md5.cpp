/*
 * Hashes a buffer in one libgcrypt call, after making sure the library is started.
 */
#include "base/Md5.h"

#include <gcrypt.h>

#include "base/Gcrypt.h"

namespace base {

Md5Digest Md5(std::string_view bytes) {
    StartGcrypt();
    Md5Digest digest{};
    gcry_md_hash_buffer(GCRY_MD_MD5, digest.data(), bytes.data(), bytes.size());
    return digest;
}

}  // namespace base
