/*
 * Gives the engine error its class information and keeps the status and engine text it was raised
 * with.
 */
#include "engine/EngineError.h"

namespace engine {

RTL_DEFINE_CLASS_INFO(EEngineError, rtl::Exception);

EEngineError::EEngineError(uint16_t status, std::string engineText)
    : rtl::Exception(&Class, engineText), status_(status), engineText_(std::move(engineText)) {}

}  // namespace engine
