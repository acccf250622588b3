#pragma once

namespace faultra {

// Gives the handling its screenshot steps: the picture taken before the
// dialog, written to the attachment file when the report is to be sent,
// released in every case, and its file deleted after sending.
void InstallScreenshotSteps();

}  // namespace faultra
