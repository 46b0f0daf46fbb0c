// Another X client that takes the clipboard and the primary selection, for
// the tests of pasting from a program that does not answer. With "silent" it
// then stops handling events, as a hung program does, so every request for
// the selections' contents goes unanswered; with "answering" it runs its
// event loop and hands out its text. Either way it says "owning" on its
// standard output once both selections are its own, and ends when killed.
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const bool silent = argc > 1 && std::strcmp(argv[1], "silent") == 0;
    const QString text = QStringLiteral("150");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    clipboard->setText(text, QClipboard::Selection);
    if (!clipboard->ownsClipboard() || !clipboard->ownsSelection()) {
        std::fputs("clipboard_owner: the selections could not be taken\n", stderr);
        return 1;
    }
    std::puts("owning");
    std::fflush(stdout);
    if (silent) {
        for (;;)
            pause();
    }
    return app.exec();
}
