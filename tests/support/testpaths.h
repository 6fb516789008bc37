#pragma once
// Paths of the source and build trees for tests.

#include <QString>

namespace TestPaths {
inline QString sourceDir()
{
    return QStringLiteral(PARLENTA_SOURCE_DIR);
}
inline QString binaryDir()
{
    return QStringLiteral(PARLENTA_BINARY_DIR);
}
} // namespace TestPaths
