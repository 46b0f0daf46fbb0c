// Waits for what the window system or the program answers at once: a key
// that arrives, a menu that opens, the focus that comes back. Each gives up
// kAnswerMs after it began, by the clock, and fails naming what it waited
// for. Qt's QTRY macros, on a failure, wait twice their timeout again to say
// whether the answer came late, and count their steps rather than the
// clock, so a check that takes time (reading the screen) stretches them.
#pragma once

#include <QTest>

namespace prompt {
inline constexpr int kAnswerMs = 2000;
} // namespace prompt

// Fails with `what` unless `condition` holds within kAnswerMs.
#define WAIT_VERIFY(condition, what)                                                               \
    do {                                                                                           \
        const bool came = QTest::qWaitFor([&] { return bool(condition); }, prompt::kAnswerMs);     \
        QVERIFY2(came, qPrintable(QString::fromUtf8("waited %1 ms for " what ": " #condition)      \
                                      .arg(prompt::kAnswerMs)));                                   \
    } while (false)

// Fails as QCOMPARE does, showing both values, unless `actual` equals
// `expected` within kAnswerMs.
#define WAIT_COMPARE(actual, expected)                                                             \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, prompt::kAnswerMs);          \
        QCOMPARE(actual, expected);                                                                \
    } while (false)
