#include "gui/fl.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "gui/scale.h"
#include "gui/win.h"

#include <map>
#include <memory>

// Renderings of data/zuno.svg, embedded by the build.
extern const unsigned char windowIcon32Png[], windowIcon64Png[], windowIcon128Png[];
extern const int windowIcon32PngSize, windowIcon64PngSize, windowIcon128PngSize;

namespace {
// The icon at `size` pixels: a rendering of that size, else the next larger
// one shrunk (bilinear, less than halved, so no detail is skipped).
const Fl_RGB_Image& iconOfSize(int size) {
  static std::map<int, std::unique_ptr<Fl_RGB_Image>> made;
  std::unique_ptr<Fl_RGB_Image>& icon = made[size];
  if (icon) return *icon;
  struct rendering {
    int size;
    const unsigned char* png;
    int bytes;
  };
  const rendering renderings[] = {{32, windowIcon32Png, windowIcon32PngSize},
                                  {64, windowIcon64Png, windowIcon64PngSize},
                                  {128, windowIcon128Png, windowIcon128PngSize}};
  const rendering* from = &renderings[2];
  for (const rendering& r : renderings)
    if (r.size >= size && r.size < from->size) from = &r;
  auto png = std::make_unique<Fl_PNG_Image>(nullptr, from->png, from->bytes);
  if (from->size == size) {
    icon = std::move(png);
  } else {
    Fl_RGB_Image::RGB_scaling(FL_RGB_SCALING_BILINEAR);
    icon.reset(static_cast<Fl_RGB_Image*>(png->copy(size, size)));
  }
  return *icon;
}
} // namespace

void flicon(void* window) {
  auto* w = static_cast<Fl_Window*>(window);
  w->icon(&iconOfSize(scaled(32))); // FLTK copies the pixels, also into a shown window
  // The class a desktop matches to the menu entry's StartupWMClass ("Zuno").
  Fl_Window::default_xclass("zuno");
  w->color(fl_rgb_color(187, 221, 187));
}

// Hides and destroys a message window; both its Close button and its own close
// (close box, Escape) come here, so no hidden window is left behind.
static void closeMessage(Fl_Widget*, void* window) {
  auto* w = static_cast<Fl_Window*>(window);
  w->hide();
  Fl::delete_widget(w);
}

void flmsg(std::string text) {
  auto* w = new Fl_Window(0, 0, scaled(450), scaled(200));
  auto* out = new Fl_Multiline_Output(0, 0, 0, 0);
  placeScaled(out, 0, 0, 450, 180);
  out->type(FL_MULTILINE_OUTPUT_WRAP);
  out->box(FL_THIN_UP_BOX);
  out->color(fl_rgb_color(240, 240, 240));
  out->value(text.c_str());
  auto* close = new Fl_Button(0, 0, 0, 0);
  placeScaled(close, 390, 180, 60, 20);
  close->copy_label("Close");
  close->callback(closeMessage, w);
  w->end();
  w->callback(closeMessage, w);
  w->position(Fl::w() / 2 - w->w() / 2, Fl::h() / 2 - w->h() / 2);
  w->set_modal();
  w->show();
}

namespace {
int quitChoice; // 0 while the player has not chosen, 1 stay, 2 quit
void stayCb(Fl_Widget*, void*) { quitChoice = 1; }
void quitCb(Fl_Widget*, void*) { quitChoice = 2; }
} // namespace

bool flquit(const std::string& text, const char* title, const char* stayLabel, const char* quitLabel) {
  Fl_Window w(0, 0, scaled(360), scaled(120), title);
  Fl_Help_View out(0, 0, 0, 0); // selectable, so the text can be copied
  placeScaled(&out, 0, 0, 360, 85);
  out.textfont(FL_HELVETICA);
  out.textsize(scaled(15));
  out.value(text.c_str());
  Fl_Return_Button stay(0, 0, 0, 0, stayLabel);
  placeScaled(&stay, 170, 90, 80, 25);
  stay.callback(stayCb);
  Fl_Button quit(0, 0, 0, 0, quitLabel);
  placeScaled(&quit, 255, 90, 100, 25);
  quit.callback(quitCb);
  w.end();
  w.callback(stayCb); // Escape and the close box
  w.position(Fl::w() / 2 - w.w() / 2, Fl::h() / 2 - w.h() / 2);
  w.set_modal();
  quitChoice = 0;
  w.show();
  stay.take_focus();
  while (quitChoice == 0) Fl::wait();
  w.hide();
  return quitChoice == 2;
}

static void showMessage(Fl_Widget*, void* text) {
  flmsg(*static_cast<std::string*>(text));
}

Fl_Button* flbtmsg(int x, int y, int w, int h, std::string label, std::string text) {
  auto* b = new Fl_Button(x, y, w, h);
  b->copy_label(label.c_str());
  // The button's own copy of the text lives as long as the program.
  b->callback(showMessage, new std::string(std::move(text)));
  return b;
}

// When the opener cannot start or fails, the address is shown instead so that it can be copied.
static std::string noBrowserText;
static void showDonationAddress() { flmsg(noBrowserText); }

static void openDonation(Fl_Widget*, void*) { OpenWebsite(ZUNO_DONATE_URL, showDonationAddress); }

const char* flDonateUrl() { return ZUNO_DONATE_URL; }

namespace {
// FLTK 1.3 keeps to itself whether a help view holds a selection (there is one
// selection for all of them); an explicit instantiation may name private
// members, and this one reads the two that say it.
template <int* Selected, Fl_Help_View** Current>
struct selectionPeek {
  friend bool holdsSelection(const Fl_Help_View* view) { return *Selected && *Current == view; }
};
bool holdsSelection(const Fl_Help_View* view);
template struct selectionPeek<&Fl_Help_View::selected, &Fl_Help_View::current_view>;
} // namespace

bool flHasSelection(const Fl_Help_View* view) { return holdsSelection(view); }

Fl_Button* fldonate(int x, int y, int w, int h, std::string label, std::string noBrowser) {
  noBrowserText = std::move(noBrowser);
  auto* b = new Fl_Button(x, y, w, h);
  b->copy_label(label.c_str());
  b->callback(openDonation);
  return b;
}

namespace {
struct keyScan {
  KeyCode code;
  bool found;
};
// Looks at every event queued, taking none of them.
Bool notesSamePress(Display*, XEvent* e, XPointer arg) {
  auto* scan = reinterpret_cast<keyScan*>(arg);
  if (e->type == KeyPress && e->xkey.keycode == scan->code) scan->found = true;
  return False;
}
} // namespace

bool flSameKeyWaiting() {
  if (!fl_display) return false;
  const KeyCode code = XKeysymToKeycode(fl_display, static_cast<KeySym>(Fl::event_original_key()));
  if (code == 0) return false;
  keyScan scan{code, false};
  XEvent unused;
  XCheckIfEvent(fl_display, &unused, notesSamePress, reinterpret_cast<XPointer>(&scan)); // also reads what came meanwhile
  return scan.found;
}

bool flKeyDown() { return Fl::get_key(Fl::event_original_key()) != 0; }
