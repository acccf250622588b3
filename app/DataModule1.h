#pragma once
#include "app/SqlServerConnection.h"
#include "app/SqlServerQuery.h"
#include "rtl/forms/DataModule.h"

namespace app {

// Holds the SQL server connection and query used by the blank-key purge.
class TDM1 : public rtl::DataModule {
public:
    TDM1() : rtl::DataModule("DM1") {}

    SqlServerConnection SQLConnection1;
    SqlServerQuery SQLQuery1{SQLConnection1};
};

extern TDM1* DM1;

}  // namespace app
