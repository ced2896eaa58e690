// Renders one SVG into a PNG or ICO picture:
//   pictavo_svgrender <in.svg> <out> [WxH] [#from=#to ...] [--with-2x]
// Without a size the SVG's own size is used. --with-2x also writes <out>@2x.png at twice the
// size, which Qt picks on screens of two device pixels per pixel (and the viewer's sheets at
// twice the DPI). Each #from=#to swaps one colour of the source
// (hover and pressed states are the same drawing in another colour). Used by the build to turn the art's editable
// sources into the resource pictures, so each picture has exactly one source.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool parseSize(const QString& text, QSize* size)
{
    const QStringList parts = text.split('x');
    if (parts.size() != 2) {
        return false;
    }
    bool okW = false;
    bool okH = false;
    *size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
    return okW && okH && size->width() > 0 && size->height() > 0;
}

QImage render(QSvgRenderer& svg, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
    svg.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The SVG's text with every `from=to` colour swap applied, or empty when one is malformed.
QByteArray recoloured(QByteArray svg, const QStringList& swaps)
{
    for (const QString& swap : swaps) {
        const QStringList colours = swap.split('=');
        if (colours.size() != 2 || !colours[0].startsWith('#') || !colours[1].startsWith('#')) {
            return QByteArray();
        }
        svg.replace(colours[0].toUpper().toLatin1(), colours[1].toLatin1());
        svg.replace(colours[0].toLower().toLatin1(), colours[1].toLatin1());
    }
    return svg;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "pictavo_svgrender: %s\n", qUtf8Printable(message));
    return 1;
}

bool write(const QImage& image, const QString& path)
{
    QImageWriter writer(path, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(image)) {
        fail("cannot write " + path + ": " + writer.errorString());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Rendering needs fonts but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool withDouble = args.removeAll(QStringLiteral("--with-2x")) > 0;
    if (args.size() < 3) {
        return fail("usage: pictavo_svgrender <in.svg> <out.png|out.ico> [WxH] [#from=#to ...] [--with-2x]");
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        return fail("cannot read " + args[1]);
    }
    QSize size;
    if (args.size() > 3 && !args[3].contains('=')) {
        if (!parseSize(args[3], &size)) {
            return fail("bad size " + args[3]);
        }
        args.removeAt(3);
    }
    const QByteArray text = recoloured(source.readAll(), args.mid(3));
    if (text.isEmpty()) {
        return fail("bad colour swap in " + args.mid(3).join(' '));
    }
    QSvgRenderer svg(text);
    if (!svg.isValid()) {
        return fail("cannot read " + args[1]);
    }
    if (!size.isValid()) {
        size = svg.defaultSize();
    }
    const QFileInfo out(args[2]);
    QDir().mkpath(out.absolutePath());
    if (!write(render(svg, size), out.absoluteFilePath())) {
        return 1;
    }
    if (withDouble) {
        const QString twice = out.absolutePath() + '/' + out.completeBaseName() + "@2x." + out.suffix();
        if (!write(render(svg, size * 2), twice)) {
            return 1;
        }
    }
    return 0;
}
