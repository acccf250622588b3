#include "app/DataModule1.h"

namespace app {

TDM1* DM1 = nullptr;

}  // namespace app
