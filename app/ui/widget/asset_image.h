#pragma once

#include <QPixmap>
#include <QString>

namespace vm {

// The pictures the program carries beside itself, by their key
// ("assets/images/logoKS.png"). The folder that holds "assets" is the
// program's own unless set (the tests and the screens step set the build's).
void setAssetsRoot(const QString &folder);
QString assetPath(const QString &key);
// A null pixmap when the file is missing or no picture.
QPixmap assetPixmap(const QString &key);

} // namespace vm
