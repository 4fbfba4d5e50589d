// The one-column table in a scroll view that the document panel and the selectors stand on, and
// the row a cell of it shows. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/scroll_view.h"
#include "app/viewkit/controls/qv_table_view.h"

// Adds to `owner` a borderless scroll view over `rect` whose table has the given data source and
// delegate (not owned) and no grid; answers the scroll view and writes its table to `table`.
platform::ScrollView* installDocListTable(platform::View* owner, const platform::Rect& rect,
                                          platform::TableViewDataSource* source, platform::TableViewDelegate* delegate,
                                          QPointer<QVTableView>* table);

// The row whose cell in column 0 is `cell`, or -1.
qint64 docListRowOfView(const QVTableView* table, const platform::View* cell);
