// The link import: a pasted podcast or media link is resolved, downloaded and
// staged. Not built yet: the drop zone's link field already calls this.

#include "appmodel.h"

void AppModel::stageLink(const QString& text)
{
    Q_UNUSED(text);
}
