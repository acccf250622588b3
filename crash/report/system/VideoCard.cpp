/*
 * Describes the first video adapter as one text of its name, driver version and memory. Which
 * registry source is read depends on the system. Systems with EnumDisplayDevices start from the
 * first display device. Older NT systems read the key the video device map points to. Other
 * systems read the Display class key. Each source fills the same three facts, which VideoCardText
 * formats.
 */
#include "crash/report/system/VideoCard.h"

#include <windows.h>

#include <algorithm>

#include "base/AsciiCase.h"
#include "base/PlainText.h"
#include "crash/config/OperatingSystem.h"
#include "crash/report/system/ProductVersion.h"
#include "crash/report/system/Registry.h"

namespace faultra {
namespace {

struct VideoFacts {
    std::string adapter;
    std::string driver;
    // In bytes; VideoCardText shows it in megabytes.
    uint32_t memory = 0;
};

const HKEY kMachine = HKEY_LOCAL_MACHINE;

// The key of the first video device's settings, as the device map names it:
// "\Registry\Machine\System\..." from its "\SYSTEM" part on.
std::string DeviceMapVideoKey() {
    // The device map value is a kernel path such as "\REGISTRY\MACHINE\SYSTEM\CONTROLSET001\...".
    // It is upper-cased so "\SYSTEM" matches, and the result starts after its backslash, relative
    // to HKEY_LOCAL_MACHINE.
    const std::string value =
        base::UpperAscii(RegistryText(kMachine, "Hardware\\Devicemap\\Video", "\\Device\\Video0"));
    const size_t system = value.find("\\SYSTEM");
    return system == std::string::npos ? std::string() : value.substr(system + 1);
}

VideoFacts FromDisplayDevice(const OsVersion& os) {
    VideoFacts facts;
    DISPLAY_DEVICEA device{};
    device.cb = sizeof device;
    // Only device index 0 is read; if it cannot be read, all facts stay empty.
    if (!EnumDisplayDevicesA(nullptr, 0, &device, 0)) return facts;
    facts.adapter = device.DeviceString;
    // On non-NT systems DeviceKey names a key under HKEY_LOCAL_MACHINE that is used as it is.
    if (os.platform != VER_PLATFORM_WIN32_NT) {
        const std::string key = device.DeviceKey;
        facts.driver = RegistryText(kMachine, key, "Ver");
        facts.memory = RegistryNumber(kMachine, key + "\\INFO", "VideoMemory");
        return facts;
    }
    std::string key = std::string("System\\CurrentControlSet\\Enum\\") + device.DeviceID;
    const std::vector<std::string> subkeys = RegistrySubkeys(kMachine, key);
    // The first instance subkey under the device's Enum key is used; without one, the Enum key
    // itself is read.
    if (!subkeys.empty()) key += "\\" + subkeys.front();
    const std::string videoId = RegistryText(kMachine, key + "\\Device Parameters", "VideoID");
    const std::string memoryKey =
        videoId.empty() ? DeviceMapVideoKey() : "System\\CurrentControlSet\\Control\\Video\\" + videoId + "\\0000";
    facts.memory = RegistryNumber(kMachine, memoryKey, "HardwareInformation.MemorySize");
    facts.driver =
        RegistryText(kMachine, "System\\CurrentControlSet\\Control\\Class\\" + RegistryText(kMachine, key, "Driver"),
                     "DriverVersion");
    return facts;
}

VideoFacts FromDeviceMap() {
    VideoFacts facts;
    const std::string key = DeviceMapVideoKey();
    facts.memory = RegistryNumber(kMachine, key, "HardwareInformation.MemorySize");
    facts.adapter = RegistryText(kMachine, key, "HardwareInformation.AdapterString");
    facts.adapter.erase(std::remove(facts.adapter.begin(), facts.adapter.end(), '\0'), facts.adapter.end());
    // The key without its last part; a key with no backslash is kept whole. The ImagePath value
    // found there is the file whose product version is shown.
    const std::string parent = key.substr(0, key.find_last_of('\\'));
    facts.driver = FileProductVersion(RegistryText(kMachine, parent, "ImagePath"));
    return facts;
}

VideoFacts FromDisplayClass() {
    VideoFacts facts;
    const std::string classKey = "System\\CurrentControlSet\\Services\\Class\\Display";
    const std::vector<std::string> subkeys = RegistrySubkeys(kMachine, classKey);
    // The last subkey is used, or "0000" when there are none.
    const std::string key = classKey + "\\" + (subkeys.empty() ? std::string("0000") : subkeys.back());
    facts.adapter = RegistryText(kMachine, key, "DriverDesc");
    facts.driver = RegistryText(kMachine, key, "Ver");
    facts.memory = RegistryNumber(kMachine, key + "\\INFO", "VideoMemory");
    return facts;
}

}  // namespace

std::string VideoCardText() {
    const OsVersion os = RunningOsVersion();
    // NT 5 or later, or a non-NT system of minor version 10 or more.
    const bool enumerates = os.platform == VER_PLATFORM_WIN32_NT ? os.major >= 5 : os.minor >= 10;
    VideoFacts facts;
    if (enumerates)
        facts = FromDisplayDevice(os);
    else if (os.platform == VER_PLATFORM_WIN32_NT)
        facts = FromDeviceMap();
    else
        facts = FromDisplayClass();
    // The driver part is always written, even when the version is empty: "Card (driver )".
    std::string text = base::Trimmed(facts.adapter) + " (driver " + facts.driver;
    // Bytes shifted right by 20 give whole megabytes: 268435456 gives " - RAM 256 MB".
    if (facts.memory != 0) text += " - RAM " + std::to_string(facts.memory >> 20) + " MB";
    return text + ")";
}

}  // namespace faultra
