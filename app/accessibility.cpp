#include "app/accessibility.h"

#include "app/Bandspreizung_unit.h"

namespace velkor {

void describe_for_screen_readers(TVelkorForm&) {}

}  // namespace velkor
