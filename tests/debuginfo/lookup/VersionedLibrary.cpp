// A library as the toolchain builds one, with version information and no
// module data: its exports are all the runtime knows of it.
extern "C" {
__declspec(dllexport) int VersionedData = 7;

__declspec(dllexport) int VersionedAdd(int a, int b) { return a + b + VersionedData; }
}
