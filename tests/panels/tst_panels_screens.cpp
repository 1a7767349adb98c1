// Offscreen pictures of every model panel, filled with sample values, written to
// panel-shots/ in the build folder for a look at captions, units and columns.
#include "../support/PanelWindow.h"

#include "panels/TGridPanelForm.h"
#include "panels/TfrmCypress.h"
#include "protocol/panellayout.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>

using namespace panellayout;

namespace {

// A reply that fills every control of a panel: numbers, texts, and a few alarms.
TCommPackList sampleReply(const QList<PlacedControl> &controls)
{
    // Gives one item per distinct code. n counts the codes given so far, which makes the values
    // differ from control to control. Edits get version text for codes starting "000" and for
    // "0030", and n % 31 otherwise. Pick lists get their first choice, or "25K" when they have
    // none. Check boxes get "1". Labels, shapes and marks get Alert (1) on every 7th code and
    // Sleep (2) on every 11th: n = 22 gives Sleep, but n = 77 gives Alert, because 7 is tested
    // first.
    TCommPackList lst;
    QSet<QString> seen;
    int n = 0;
    for (const PlacedControl &p : controls) {
        const QString code = p.control.codeText();
        // A code placed twice still gets only one item.
        if (seen.contains(code))
            continue;
        seen.insert(code);
        ++n;
        switch (p.control.kind) {
        case ControlKind::Edit:
            lst.append(item(code, code.startsWith(QLatin1String("000")) || code == QLatin1String("0030")
                                      ? QStringLiteral("V2.1.%1").arg(n)
                                      : QString::number(n % 31)));
            break;
        case ControlKind::Pick:
            lst.append(item(code, p.control.choices.value(0, QStringLiteral("25K"))));
            break;
        case ControlKind::Check: lst.append(item(code, QStringLiteral("1"))); break;
        case ControlKind::Label:
        case ControlKind::Shape:
        case ControlKind::Mark: {
            const quint8 alert = n % 7 == 0 ? 1 : n % 11 == 0 ? 2 : 0;
            lst.append(item(code, alert == 1 ? QStringLiteral("Alert") : alert == 2 ? QStringLiteral("Sleep")
                                                                                   : QStringLiteral("Normal"),
                            alert));
            break;
        }
        }
    }
    return lst;
}

} // namespace

// Takes a picture of each panel as it is filled from its own layout. It checks only that the
// panels come up and that the pictures save.
class tst_panels_screens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
    }

    // Walks typeFormOrder and skips any form already shot, since several types share one form.
    // Grid forms are chosen by their position plus one, and the Cypress form as type 20.
    void shots()
    {
        const QString dir = QStringLiteral(ORVANE_BIN_DIR "/../panel-shots");
        QVERIFY(QDir().mkpath(dir));
        PanelWindow w;
        w.window.resize(1500, 1000);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QStringList done;
        const QStringList &order = typeFormOrder();
        for (int i = 0; i < order.size(); ++i) {
            if (done.contains(order.at(i)))
                continue;
            done << order.at(i);
            // Position i in the order stands for type i + 1: the first form is type 1.
            const int type = order.at(i) == QLatin1String("frmCypress") ? 20 : i + 1;
            TPanelForm *p = w.host->SelectPanelForType(type, QString(), true);
            QVERIFY(p);
            const QList<PlacedControl> controls =
                order.at(i) == QLatin1String("frmCypress") ? cypress::controls() : gridPanel(order.at(i))->controls();
            w.host->WindowValueShow(p->pnParam1, sampleReply(controls), QString());
            QCoreApplication::processEvents();
            // A failed QVERIFY in here leaves only this call of the lambda. QTest still records
            // the failure, and the loop goes on.
            auto save = [&](const QString &suffix) {
                const QImage img = p->pnParam1->grab().toImage();
                QVERIFY(!img.isNull());
                QVERIFY(img.save(dir + QLatin1Char('/') + order.at(i) + suffix + QStringLiteral(".png")));
            };
            save(QString());
            // Grid panels get one more shot with the offset columns and the band selector open.
            // The same offset toggle is then clicked again, followed by SpeedButton2Click.
            if (auto *g = qobject_cast<TGridPanelForm *>(p)) {
                // With the power-offset columns and the band selector open.
                g->ClickToShowOffsetOfGrid();
                g->sbCheckClick();
                QCoreApplication::processEvents();
                save(QStringLiteral("-offset"));
                g->ClickToShowOffsetOfGrid();
                g->SpeedButton2Click();
            }
            // The Cypress panel gets one shot for each of pages 1 to 3, with the sample reply
            // shown again after each page switch. It is left on page 0 afterwards.
            if (auto *c = qobject_cast<TfrmCypress *>(p)) {
                c->Label425DblClick();
                c->Label433DblClick();
                for (int page = 1; page < 4; ++page) {
                    c->PageControl1->setCurrentIndex(page);
                    w.host->WindowValueShow(p->pnParam1, sampleReply(controls), QString());
                    QCoreApplication::processEvents();
                    save(QStringLiteral("-page%1").arg(page));
                }
                c->PageControl1->setCurrentIndex(0);
            }
        }
        // 18 distinct forms were found along the order.
        QCOMPARE(done.size(), 18);
        qInfo("pictures in %s", qPrintable(QDir(dir).absolutePath()));
    }
};

QTEST_MAIN(tst_panels_screens)
#include "tst_panels_screens.moc"
