/*
 * Checks that LazyLibrary loads a library at the first call of functions(), hands out the table
 * only when every function was found, and keeps that first outcome for later calls. The tables
 * count their bind() calls in statics that outlive a test, so each test compares with the count it
 * read beforehand.
 */
#include "platform/loader/LazyLibrary.h"

#include <QFile>
#include <QTest>

namespace {

constexpr const char *Fixture = XQ_FIXTURE_LIBRARY;

// False also when the maps cannot be read; the check after loading shows that they can.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// The fixture's two functions; counts how often it is bound.
struct Arithmetic
{
    int (*answer)() = nullptr;
    int (*twice)(int) = nullptr;
    inline static int binds = 0;

    // The resolver gets pointers of different function types, so it has to be generic.
    template<typename Bind>
    void bind(Bind &&resolve)
    {
        ++binds;
        resolve(answer, "xq_fixture_answer");
        resolve(twice, "xq_fixture_twice");
    }
};

// One function the fixture has, one it lacks, and one after that.
struct WithMissing
{
    int (*answer)() = nullptr;
    int (*missing)() = nullptr;
    int (*twice)(int) = nullptr;
    inline static int binds = 0;

    template<typename Bind>
    void bind(Bind &&resolve)
    {
        ++binds;
        resolve(answer, "xq_fixture_answer");
        resolve(missing, "xq_fixture_missing");
        // Found although the one before it is not: this success must not hide the earlier failure.
        resolve(twice, "xq_fixture_twice");
    }
};

} // namespace

class TestLazyLibrary final : public QObject
{
    Q_OBJECT

private slots:
    // Slots run in the order declared. This one needs the fixture not yet mapped, so it stays
    // ahead of the other test that opens it.
    void loadsOnFirstUseAndOnce();
    void missingLibraryIsNamed();
    void missingFunctionIsNamed();
};

void TestLazyLibrary::loadsOnFirstUseAndOnce()
{
    LazyLibrary<Arithmetic> library(Fixture);
    const int binds = Arithmetic::binds;
    QVERIFY(!mapped(Fixture));

    const Arithmetic *f = library.functions();
    QVERIFY2(f, library.error().c_str());
    QVERIFY(mapped(Fixture));
    QCOMPARE(f->answer(), 42);
    QCOMPARE(f->twice(21), 42);

    // A second call gives the same table without binding again.
    QCOMPARE(library.functions(), f);
    QCOMPARE(Arithmetic::binds, binds + 1);
    QVERIFY(library.error().empty());
}

void TestLazyLibrary::missingLibraryIsNamed()
{
    const char *absent = "/nonexistent/libxq-absent.so.0";
    LazyLibrary<Arithmetic> library(absent);
    const int binds = Arithmetic::binds;

    QVERIFY(!library.functions());
    const QString error = QString::fromStdString(library.error());
    QVERIFY2(error.startsWith(QLatin1String(absent) + QLatin1String(" cannot be loaded: ")),
             qPrintable(error));
    // Nothing is bound, and a second call does not try again.
    QCOMPARE(Arithmetic::binds, binds);
    QVERIFY(!library.functions());
    QCOMPARE(QString::fromStdString(library.error()), error);
}

void TestLazyLibrary::missingFunctionIsNamed()
{
    LazyLibrary<WithMissing> library(Fixture);
    const int binds = WithMissing::binds;

    // The functions that were found are not handed out alone.
    QVERIFY(!library.functions());
    const QString error = QString::fromStdString(library.error());
    QVERIFY2(error.startsWith(QLatin1String(Fixture)
                              + QLatin1String(" has no function xq_fixture_missing")),
             qPrintable(error));
    QVERIFY(!library.functions());
    // Two calls, one bind: a failed bind is remembered too. With an absent library the count does
    // not move at all.
    QCOMPARE(WithMissing::binds, binds + 1);
    QCOMPARE(QString::fromStdString(library.error()), error);
}

QTEST_GUILESS_MAIN(TestLazyLibrary)
#include "test_lazylibrary.moc"
