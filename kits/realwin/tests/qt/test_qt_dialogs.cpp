// Dialogs of the Qt backend laid out as a desktop dialog (offscreen platform): closing
// buttons in a button box at the bottom right, framed group boxes, labels beside their
// fields, empty texts taking no room; the file dialogs.  Each dialog is also saved as a
// PNG picture in the test's folder, to be looked at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "qt/realwin_qt_layout.h"
#include "realwin.h"
#include "realwin_internal.h"

using namespace realwin;

namespace {

const bool offscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return true;
}();

void use_qt_backend() {
  detail::reset_kit();
  request_backend(backend_kind::qt);
  initialize_realwin();
  ASSERT_EQ(current_backend(), backend_kind::qt);
}

// Calls answer with the modal dialog once it is open (within about two seconds).
void when_open(const std::function<void(QDialog&)>& answer) {
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [=] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      answer(*d);
      if (d->isVisible()) d->reject();  // an answer that failed must not leave it open
    } else if (++*tries < 100) {
      QTimer::singleShot(20, *poll);
    } else {
      ADD_FAILURE() << "no dialog opened";
    }
  };
  QTimer::singleShot(20, *poll);
}

// Runs the dialog; while it is open, check gets it (shown and laid out), the dialog is
// saved as <picture>.png, and it is closed without a button.
int inspect(std::vector<dialog_item>& items, const char* title, int width, const char* picture,
            const std::function<void(QDialog&)>& check) {
  bool seen = false;
  when_open([&](QDialog& d) {
    seen = true;
    check(d);
    d.grab().save(QString(picture) + ".png");
  });
  const int r = dialog_box(items, title, 0, 0, width);
  EXPECT_TRUE(seen) << title;
  return r;
}

// Geometry in the dialog's coordinates.
QRect in_dialog(const QWidget* w, const QDialog& d) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); }

QPushButton* button(const QDialog& d, const QString& text) {
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

QLabel* label(const QDialog& d, const QString& text) {
  for (QLabel* l : d.findChildren<QLabel*>())
    if (l->text() == text) return l;
  return nullptr;
}

// The label stands at the left of the field, on its line.
void expect_beside(const QDialog& d, const QWidget* l, const QWidget* field) {
  ASSERT_TRUE(l && field);
  const QRect a = in_dialog(l, d), b = in_dialog(field, d);
  EXPECT_LE(a.right(), b.left()) << l->objectName().toStdString();
  EXPECT_LE(std::abs(a.center().y() - b.center().y()), 4) << a.center().y() << " " << b.center().y();
}

// The peak-search thresholds of the plotting program: labels and fields sharing their
// rows, a group of radio buttons, a check box, OK and Cancel.
struct thresholds {
  std::vector<dialog_item> items = std::vector<dialog_item>(15);
  thresholds() {
    const char* labels[] = {"Peak threshold: [default= 0.02]: ", "Shoulder threshold: [default= 2.]: ",
                            "Background threshold: [default= 0.05]: "};
    const char* values[] = {"0.02", "2.", "0.05"};
    for (int k = 0; k < 3; ++k) {
      set_dialog_item(items[2 * k], item_text, labels[k], "", 0, 10, 10 + 13 * k, 250);
      set_dialog_item(items[2 * k + 1], item_edit, "", values[k], 0, 200, 10 + 13 * k, 40);
    }
    const char* radios[] = {"Search single peaks", "Search Cu Ka1/Ka2 doublets",
                            "Search Mo Ka1/Ka2 doublets", "Search Co Ka1/Ka2 doublets"};
    for (int k = 0; k < 4; ++k) set_dialog_item(items[6 + k], item_radio, radios[k], "", k == 0, 10, 59 + 10 * k, 150);
    set_dialog_item(items[10], item_text, "Iterations num. for smoothing [0-10 /default= 3]: ", "", 0, 10, 115, 250);
    set_dialog_item(items[11], item_edit, "", "3", 0, 200, 115, 40);
    set_dialog_item(items[12], item_tick, "Display Bragg peaks positions", "", 0, 10, 141, 250);
    set_dialog_item(items[13], item_ok, "", "", 0, 50, 167);
    set_dialog_item(items[14], item_cancel, "", "", 0, 150, 167);
  }
};

TEST(QtDialogs, ClosingButtonsStandInAButtonBoxAtTheBottomRight) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  thresholds t;
  EXPECT_EQ(inspect(t.items, "", 250, "thresholds", [](QDialog& d) {
    auto* box = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QPushButton* ok = button(d, "OK");
    QPushButton* cancel = button(d, "Cancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(box->buttonRole(ok), QDialogButtonBox::AcceptRole);
    EXPECT_EQ(box->buttonRole(cancel), QDialogButtonBox::RejectRole);
    EXPECT_TRUE(ok->isDefault());
    // Side by side at the bottom right, below every field.
    const QRect a = in_dialog(ok, d), b = in_dialog(cancel, d);
    EXPECT_EQ(a.top(), b.top());
    EXPECT_GE(std::max(a.right(), b.right()), d.width() - 30);
    EXPECT_GE(std::min(a.bottom(), b.bottom()), d.height() - 30);
    for (QWidget* w : d.findChildren<QWidget*>()) {
      if (w->isVisible() && !qobject_cast<QPushButton*>(w) && !qobject_cast<QDialogButtonBox*>(w)) {
        EXPECT_LT(in_dialog(w, d).bottom(), a.top()) << w->metaObject()->className();
      }
    }
  }), id_cancel);

  // A question: its text, Yes and No; a button with a caption of its own closes with its
  // kind code.
  std::vector<dialog_item> q(4);
  set_dialog_item(q[0], item_text, "Continue refinement ?");
  set_dialog_item(q[1], item_yes, "Yes");
  set_dialog_item(q[2], item_no, "No");
  set_dialog_item(q[3], item_button_3, "Load IRF file");
  when_open([](QDialog& d) {
    auto* box = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->buttons().size(), 3);
    d.grab().save("question.png");
    button(d, "Load IRF file")->click();
  });
  EXPECT_EQ(dialog_box(q, "Pravon Refinement"), item_button_3);
}

TEST(QtDialogs, LabelsStandBesideTheirFields) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  thresholds t;
  inspect(t.items, "", 250, "thresholds", [](QDialog& d) {
    const QList<QLineEdit*> fields = d.findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 4);
    expect_beside(d, label(d, "Peak threshold: [default= 0.02]: "), fields[0]);
    expect_beside(d, label(d, "Background threshold: [default= 0.05]: "), fields[2]);
    expect_beside(d, label(d, "Iterations num. for smoothing [0-10 /default= 3]: "), fields[3]);
    // The fields share one column.
    EXPECT_EQ(in_dialog(fields[0], d).left(), in_dialog(fields[3], d).left());
  });

  // Items the kit places: a text and its field, and a list box with its label.
  std::vector<dialog_item> w(4);
  set_dialog_item(w[0], item_text, "run12.dat");
  set_dialog_item(w[1], item_edit, "", "1.5406");
  set_dialog_item(w[2], item_ok);
  set_dialog_item(w[3], item_cancel);
  inspect(w, " Enter wavelength (\xC5):", 100, "wavelength", [](QDialog& d) {
    expect_beside(d, label(d, "run12.dat"), d.findChild<QLineEdit*>());
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(" Enter wavelength (\u00C5):"));
  });
  std::vector<dialog_item> l(3);
  set_dialog_item(l[0], dialog_item_values{.kind = item_list, .label = "Patterns:", .value = 2, .width = 80,
                                           .list = {"run12.dat", "run13.dat"}});
  set_dialog_item(l[1], item_ok);
  set_dialog_item(l[2], item_cancel);
  inspect(l, "Select reflexion to plot:", 100, "list", [](QDialog& d) {
    QLabel* caption = label(d, "Patterns:");
    auto* list = d.findChild<QListWidget*>();
    ASSERT_TRUE(caption && list);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_LE(in_dialog(caption, d).right(), in_dialog(list, d).left());
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
  });
}

TEST(QtDialogs, RowsAndColumnsFollowTheItemsPositions) {
  // The excluded regions: two headings over two columns of fields, each row led by its
  // number; a text without position and its field; a group box with its buttons.
  std::vector<dialog_item> items(12);
  set_dialog_item(items[0], item_text, "Lower limit", "", 0, 30, 10);
  set_dialog_item(items[1], item_text, "Upper limit", "", 0, 80, 10);
  for (int k = 1; k <= 2; ++k) {
    set_dialog_item(items[3 * k - 1], item_text, std::to_string(k), "", 0, 10, 20 + 11 * k);
    set_dialog_item(items[3 * k], item_edit, "", "10.0", 0, 25, 20 + 11 * k, 45);
    set_dialog_item(items[3 * k + 1], item_edit, "", "12.0", 0, 75, 20 + 11 * k, 45);
  }
  set_dialog_item(items[8], item_text, "Step:");
  set_dialog_item(items[9], item_edit, "", "0.05");
  set_dialog_item(items[10], item_group, "Options");
  set_dialog_item(items[11], item_tick, "Plot them", "", 0, 10, 60);
  std::vector<int> members(items.size());
  for (size_t i = 0; i < items.size(); ++i) members[i] = static_cast<int>(i);
  const qt_detail::dialog_grid g = qt_detail::dialog_rows(items, members);
  ASSERT_EQ(g.cells.size(), items.size());
  EXPECT_EQ(g.columns, 3);
  struct where {
    int row, column, span;
  };
  const where expected[] = {{0, 1, 1}, {0, 2, 1},                         // the headings
                            {1, 0, 1}, {1, 1, 1}, {1, 2, 1},              // region 1
                            {2, 0, 1}, {2, 1, 1}, {2, 2, 1},              // region 2
                            {3, 0, 1}, {3, 1, 2},                         // text and field
                            {4, 0, 3}, {5, 0, 3}};                        // group, tick
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(g.cells[i].item, static_cast<int>(i));
    EXPECT_EQ(g.cells[i].row, expected[i].row) << i;
    EXPECT_EQ(g.cells[i].column, expected[i].column) << i;
    EXPECT_EQ(g.cells[i].span, expected[i].span) << i;
  }
  EXPECT_EQ(g.rows, 6);
}

TEST(QtDialogs, GroupBoxesFrameTheItemsTheyHead) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  // The marker dialog: a group box over eight radio buttons, then a heading and a field
  // outside it, both headings in the bold font.
  const int bold = select_font("Arial", 9, false, false, false, true);
  std::vector<dialog_item> m(13);
  set_dialog_item(m[0], item_group, "Select type of marker:", "", 0, 5, 10, 90, {}, bold);
  for (int k = 0; k < 8; ++k)
    set_dialog_item(m[1 + k], item_radio, "marker " + std::to_string(k + 1), "", k == 2, 5, 21 + 11 * k, 80);
  set_dialog_item(m[9], item_text, "Select size of marker:", "", 0, 5, 120, 100, {}, bold);
  set_dialog_item(m[10], item_edit_real, "", "1.5", 0, 5, 131, 25);
  set_dialog_item(m[11], item_ok, "", "", 0, 5, 153);
  set_dialog_item(m[12], item_cancel, "", "", 0, 55, 153);
  inspect(m, "Same marker for all curves", 100, "markers", [](QDialog& d) {
    auto* group = d.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Select type of marker:");
    EXPECT_TRUE(group->font().bold());
    EXPECT_EQ(group->findChildren<QRadioButton*>().size(), 8);
    for (QRadioButton* r : group->findChildren<QRadioButton*>()) EXPECT_FALSE(r->font().bold());
    EXPECT_EQ(group->findChildren<QLineEdit*>().size(), 0);
    EXPECT_FALSE(group->isAncestorOf(label(d, "Select size of marker:")));
    EXPECT_LT(in_dialog(group, d).bottom(), in_dialog(d.findChild<QLineEdit*>(), d).top());
  });
}

TEST(QtDialogs, AnEmptyTextTakesNoRoomUntilItGetsAText) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  // The X-space question: three radio buttons, an empty static text, OK and Cancel.
  auto x_space = [](bool empty_text) {
    std::vector<dialog_item> items;
    const char* labels[] = {"2Theta (deg.)", "t.o.f. (microsec.)", "Energy (KeV)"};
    for (int k = 0; k < 3; ++k) set_dialog_item(items.emplace_back(), item_radio, labels[k], "", k == 0, -1, -1, 200);
    if (empty_text) set_dialog_item(items.emplace_back(), item_text);
    set_dialog_item(items.emplace_back(), item_ok);
    set_dialog_item(items.emplace_back(), item_cancel);
    return items;
  };
  int heights[2] = {0, 0};
  for (int with : {0, 1}) {
    std::vector<dialog_item> items = x_space(with == 1);
    inspect(items, "Select the X data space:", 100, with ? "x_space" : "x_space_without_text",
            [&](QDialog& d) { heights[with] = d.sizeHint().height(); });
  }
  EXPECT_GT(heights[0], 0);
  EXPECT_EQ(heights[0], heights[1]);

  // A text that a callback fills shows from then on.
  const int owner = create_window("", 0.4, 0.4, 0.1, 0.05);
  std::vector<dialog_item> items = x_space(true);
  const int box = dialog_box(items, "X space", 0, 0, 100, 0, owner, dialog_modeless);
  QDialog* d = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* q = qobject_cast<QDialog*>(w); q && q->isVisible() && q->windowTitle() == "X space") d = q;
  ASSERT_NE(d, nullptr);
  update_dialog_item_s(items[3], "in deg.");
  QLabel* shown = label(*d, "in deg.");
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->isHidden());
  destroy_window(box);
  destroy_window(owner);
}

TEST(QtDialogs, FileDialogsAreQtsOwnOffscreenAndReturnTheFileChosen) {
  ASSERT_TRUE(offscreen);
  use_qt_backend();
  std::filesystem::create_directories("files");
  std::ofstream("files/job.pcr") << "title\n";
  const std::string folder = std::filesystem::absolute("files").string();
  const file_filter pcr{"PCR files", "*.PCR"};
  when_open([](QDialog& dialog) {
    auto* d = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d->windowTitle(), "Select input PCR file:");
    EXPECT_THAT(d->nameFilters(), ::testing::ElementsAre("PCR files (*.PCR)"));
    d->grab().save("file_dialog.png");
    // The user types the name and presses Open.
    auto* name = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText("job.pcr");
    dialog.accept();  // the file dialog's own accept, which checks that the file exists
  });
  std::string file;
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_EQ(get_open_file_name(file, "Select input PCR file:", folder, {&pcr, 1}, ofn_file_must_exist), 1);
  EXPECT_EQ(file, folder + "/job.pcr");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder));
  std::filesystem::current_path(here);
}

}  // namespace
