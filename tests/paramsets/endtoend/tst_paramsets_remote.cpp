// The whole client against the simulated monitoring server, logged in as the super user
// (whose tree holds two boosters of one model): the tree's pop-up opens "Compare
// Boosters…" with the selected booster's cached readings beside the other booster's; a
// parameter file saved, its value changed and applied again through the server.
#include "../../support/ClientLogin.h"
#include "../../support/ScriptedDialogs.h"
#include "../../support/SimServer.h"

#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "panels/PanelHost.h"
#include "paramsets/BoosterCompareModel.h"
#include "paramsets/CompareBoostersF.h"
#include "paramsets/ParameterCompareModel.h"
#include "paramsets/ParameterSetF.h"
#include "panels/PanelControls.h"
#include "panels/TPanelForm.h"
#include "protocol/catalogue.h"
#include "platform/Waits.h"
#include "UnitEngine.h"
#include "UnitEngineBackend.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

class TestParamSetsRemote : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void compareFromTheTreesPopup()
    {
        ScriptedDialogs boxes;
        Waits::setScale(0.1);
        netD().reset();
        // The hosted units as the server makes them, kept at hand to change a value.
        QHash<QString, UnitEngineBackend *> units;
        SimServerSetup setup;
        setup.unitFactory = [&units](const QString &code, const QString &type, const Catalogue *catalogue) {
            auto unit = std::make_unique<UnitEngineBackend>(int(type.toUInt(nullptr, 16)), code, *catalogue);
            units.insert(code, unit.get());
            return std::unique_ptr<UnitBackend>(std::move(unit));
        };
        SimServer sim;
        QVERIFY2(sim.start(m_dir.path(), setup), qPrintable(sim.errorString()));
        QVERIFY(units.contains("ORV1000003"));
        ClientApp app;
        QString error;
        QVERIFY2(app.start(ORVANE_BIN_DIR "/LocalData.mdb", m_dir.path(), &error), qPrintable(error));
        TfrmMain *main = app.mainWindow();
        QVERIFY(logInThroughWindow(*app.loginWindow(), sim.port(), "super", "super1234"));
        AlreadyLoggedIn gate(app.loginWindow());
        showAfterLogin(*main, gate);

        // Front Desk (alice's, on line) and Field Unit (bob's, off line) are both type 05.
        QAbstractItemModel *model = main->TreeView->model();
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(model, "Front Desk").isValid() && findTreeText(model, "Field Unit").isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains("ORV1000003"), 10000);
        main->TreeView->expandAll();
        main->TreeView->setCurrentIndex(findTreeText(model, "Front Desk"));
        QTRY_COMPARE_WITH_TIMEOUT(netD().OperateEquipmentCode, QString("ORV1000003"), 5000);
        // The selection queries the booster; its readings land in the cache.
        QTRY_VERIFY_WITH_TIMEOUT(main->lstHistoryQueryPack.join(',').contains("ORV1000003#"), 10000);

        emit main->TreeView->customContextMenuRequested(main->TreeView->visualRect(findTreeText(model, "Front Desk")).center());
        QTRY_VERIFY_WITH_TIMEOUT(main->PopupMenu1->isVisible(), 5000);
        QAction *compare = main->findChild<QAction *>("miCompareBoosters");
        QVERIFY(compare && compare->isVisible());
        main->PopupMenu1->close();
        compare->trigger();

        auto *w = main->findChild<TfrmCompareBoosters *>();
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 5000);
        QCOMPARE(w->cboFirst->currentText(), QString("Front Desk (ORV1000003)"));
        QCOMPARE(w->cboSecond->currentText(), QString("Field Unit (ORV2000099)"));
        BoosterCompareModel *m = w->model();
        QVERIFY(m->rowCount() > 5);
        int filled = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            filled += !m->rowAt(r).first.isEmpty() && m->rowAt(r).second.isEmpty();
        QCOMPARE(filled, m->rowCount());
        QCOMPARE(w->lblStatus->text(), QString("No readings yet of Field Unit (ORV2000099): press \"Query\"."));

        // A fresh query of the first booster shows what the unit holds now: its
        // attenuation was changed behind the client's back.
        const auto rowOf = [m](const QString &code) {
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->rowAt(r).code == code)
                    return r;
            return -1;
        };
        QVERIFY(rowOf("0470") >= 0);
        bool number = false;
        const int shownAttenuation = m->rowAt(rowOf("0470")).first.toInt(&number);
        QVERIFY2(number, qPrintable(m->rowAt(rowOf("0470")).first));
        const QString changedAttenuation = QString::number((shownAttenuation + 5) % 32);
        QVERIFY(units.value("ORV1000003")->engine().setReading("0470", changedAttenuation));
        const int rows = m->rowCount();
        // After the selection's own query: a press within its guard is not taken.
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        QTest::mouseClick(w->btnQueryFirst, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m->rowAt(rowOf("0470")).first, changedAttenuation, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        QCOMPARE(m->rowCount(), rows);
        QCOMPARE(m->rowAt(rowOf("0470")).second, QString());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        w->close();

        // A parameter file through the server: saved, the value changed with the
        // panel's Apply, the file's value applied again and read back by the refresh
        // that follows every set.
        PanelHost *panels = main->panelHost();
        TPanelForm *form = panels->panel(panels->visibleIndex());
        QVERIFY(form);
        QLineEdit *edit = nullptr;
        for (QLineEdit *e : form->pnParam1->findChildren<QLineEdit *>()) {
            const QString name = e->objectName();
            const TParameterRecord *rec = netD().catalogue.findParam(name.mid(3, 4));
            bool number = false;
            e->text().toInt(&number);
            if (name.size() == 7 && name.startsWith("edt") && !e->isReadOnly() && e->isVisibleTo(form->pnParam1)
                && rec && Catalogue::CanSetOnModel(*rec, QStringLiteral("05")) && number) {
                edit = e;
                break;
            }
        }
        QVERIFY(edit);
        const QString original = edit->text();
        const QString changed = QString::number(original.toInt() == 3 ? 4 : 3);
        const QString path = m_dir.filePath("front-desk.json");
        boxes.fileAnswers.enqueue(path);
        QTest::mouseClick(form->btnSaveParameters, Qt::LeftButton);
        QVERIFY(QFile::exists(path));

        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, changed);
        QTest::mouseClick(form->btnSet2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(edit->text() == changed && !panelcontrols::isChanged(edit), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);

        boxes.fileAnswers.enqueue(path);
        QTest::mouseClick(form->btnLoadParameters, Qt::LeftButton);
        auto *load = qobject_cast<TfrmParameterSet *>(boxes.modalShown.value(boxes.modalShown.size() - 1));
        QVERIFY(load && load->isVisible());
        ParameterCompareModel *fileRows = load->model();
        // The unit's measurements move on their own; the edited value is among the changes.
        const QString code = edit->objectName().mid(3, 4);
        int row = -1;
        for (int r = 0; r < fileRows->rowCount(); ++r)
            if (fileRows->rowAt(r).code == code)
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(fileRows->rowAt(row).now, changed);
        QCOMPARE(fileRows->rowAt(row).inFile, original);
        QVERIFY(fileRows->rowAt(row).settable);
        load->tblCompare->setCurrentIndex(fileRows->index(row, ParameterCompareModel::Code));
        QTest::keyClick(load->tblCompare, Qt::Key_Space);
        QCOMPARE(fileRows->tickedCount(), 1);
        QTest::mouseClick(load->btnApply, Qt::LeftButton);
        QVERIFY(!load->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(edit->text() == original && !panelcontrols::isChanged(edit), 10000);
        QVERIFY2(boxes.texts().filter("Nothing was changed").isEmpty(), qPrintable(boxes.lastText()));
    }
};

QTEST_MAIN(TestParamSetsRemote)
#include "tst_paramsets_remote.moc"
