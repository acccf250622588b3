#pragma once
#include <cstdint>
#include <string>

#include "rtl/Exceptions.h"

namespace engine {

// A non-zero status of the database engine or the table-utility library.
class EEngineError : public rtl::Exception {
public:
    static const rtl::ClassInfo Class;

    EEngineError(uint16_t status, std::string engineText);

    uint16_t status() const { return status_; }
    const std::string& engineText() const { return engineText_; }

private:
    uint16_t status_;
    std::string engineText_;
};

}  // namespace engine
