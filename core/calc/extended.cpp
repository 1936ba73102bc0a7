// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calc/extended.h"

#include <cfenv>
#include <cmath>
#include <fpu_control.h>

namespace velkor {

double to_double(long double x)
{
    double d = static_cast<double>(x);
    // A finite long double past the double range rounds to infinity here; checking that x itself
    // was finite separates that case from an infinity passed in, which is returned as is.
    if (std::isinf(d) && std::isfinite(x)) throw OverflowError();
    return d;
}

void fix_floating_point_environment()
{
    fpu_control_t cw;
    _FPU_GETCW(cw);
    cw = static_cast<fpu_control_t>((cw & ~_FPU_EXTENDED & ~_FPU_RC_ZERO) | _FPU_EXTENDED | _FPU_RC_NEAREST);
    cw |= _FPU_MASK_IM | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM | _FPU_MASK_DM;
    _FPU_SETCW(cw);
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace velkor
