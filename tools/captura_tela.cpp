// Saves a picture of a window of the X display named by DISPLAY (or of the
// whole screen) as PNG: the screenshots of the README are made with it.
//
//   captura_tela <file.png> [window id]
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: captura_tela <file.png> [window id]\n");
        return 2;
    }
    QGuiApplication aplicacao(argc, argv);
    const WId janela = argc == 3 ? static_cast<WId>(std::strtoull(argv[2], nullptr, 0)) : 0;
    QScreen* tela = QGuiApplication::primaryScreen();
    if (!tela) {
        std::fprintf(stderr, "captura_tela: no screen (is DISPLAY set?)\n");
        return 1;
    }
    if (!tela->grabWindow(janela).save(argv[1], "PNG")) {
        std::fprintf(stderr, "captura_tela: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
