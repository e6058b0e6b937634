// Composes an image strip from an icon theme: reads a list of icon names (one a line, '#' starts
// a comment line), finds each as <theme>/<size>x<size>/<context>/<name>.png and draws them side by
// side into one PNG whose height is the cell size. The strips are committed beside the list, so
// an ordinary build needs no icon theme; this tool only regenerates them.
//
//   gmd_compose_icons <theme folder> <cell size> <name list> <output.png>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <cstdio>

static QString FindIcon(const QString& themeFolder, int size, const QString& name)
{
    const QDir sizeFolder(QStringLiteral("%1/%2x%2").arg(themeFolder).arg(size));
    for (const QString& context : sizeFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = sizeFolder.filePath(context + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (QFile::exists(path))
            return path;
    }
    return {};
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: gmd_compose_icons <theme folder> <cell size> <name list> <output.png>\n");
        return 2;
    }
    const QString themeFolder = args[1];
    const int size = args[2].toInt();
    if (size <= 0 || size > 256) {
        std::fprintf(stderr, "bad cell size %s\n", qPrintable(args[2]));
        return 2;
    }
    QFile list(args[3]);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[3]));
        return 1;
    }
    QStringList names;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names << line;
    }
    if (names.isEmpty()) {
        std::fprintf(stderr, "%s names no icon\n", qPrintable(args[3]));
        return 1;
    }

    QImage strip(size * int(names.size()), size, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < names.size(); ++i) {
        const QString path = FindIcon(themeFolder, size, names[i]);
        QImage icon(path);
        if (path.isEmpty() || icon.isNull()) {
            std::fprintf(stderr, "icon %s not found in %s at %dx%d\n", qPrintable(names[i]), qPrintable(themeFolder), size, size);
            return 1;
        }
        if (icon.size() != QSize(size, size))
            icon = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPoint(i * size + (size - icon.width()) / 2, (size - icon.height()) / 2), icon);
    }
    painter.end();
    if (!strip.save(args[4], "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[4]));
        return 1;
    }
    std::printf("%s: %d images of %dx%d\n", qPrintable(args[4]), int(names.size()), size, size);
    return 0;
}
