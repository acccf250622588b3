#pragma once
#include "rtl/forms/Control.h"

namespace rtl {

// A pie gauge: a black pie on white growing clockwise from the top, with the
// percentage written in the middle. Other processes read it with PBM_GETPOS
// and PBM_GETRANGE, as they would a progress bar.
class Gauge : public Control {
public:
    Gauge(Control* parent, std::string name, const Bounds& bounds);

    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    int progress() const { return progress_; }
    void setMinValue(int value);
    void setMaxValue(int value);
    void setProgress(int value);
    // Whole percent done, 0 to 100.
    int percentDone() const;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void paint(HDC dc);

    int min_ = 0;
    int max_ = 100;
    int progress_ = 0;
};

}  // namespace rtl
