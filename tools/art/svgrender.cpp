// Renders one SVG into a PNG or ICO picture: pictavo_svgrender <in.svg> <out> [WxH]
// Without a size the SVG's own size is used. Used by the build to turn the art's editable
// sources into the resource pictures, so each picture has exactly one source.
#include <QDir>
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

int fail(const QString& message)
{
    std::fprintf(stderr, "pictavo_svgrender: %s\n", qUtf8Printable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Rendering needs fonts but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4) {
        return fail("usage: pictavo_svgrender <in.svg> <out.png|out.ico> [WxH]");
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        return fail("cannot read " + args[1]);
    }
    QSize size = svg.defaultSize();
    if (args.size() == 4 && !parseSize(args[3], &size)) {
        return fail("bad size " + args[3]);
    }
    const QFileInfo out(args[2]);
    QDir().mkpath(out.absolutePath());
    QImageWriter writer(out.absoluteFilePath(), out.suffix().toLower().toLatin1());
    if (!writer.write(render(svg, size))) {
        return fail("cannot write " + args[2] + ": " + writer.errorString());
    }
    return 0;
}
