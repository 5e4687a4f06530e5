#include "table/table_view.h"

// Not built yet: the issue that owns this unit fills it in.
void update_table(int) {  }
int tableSelectCallBack(int, int, int, void*, int, int) { return 0; }
