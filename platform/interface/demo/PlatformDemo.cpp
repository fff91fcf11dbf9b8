// A window with every control of the interface kit, to look at the layer.
// "platform_demo --render FILE" renders the window into a PNG file and ends.
#include <cstdio>
#include <cstring>

#include "BAlert.h"
#include "BApplication.h"
#include "BBitmap.h"
#include "BBox.h"
#include "BButton.h"
#include "BCheckBox.h"
#include "BMenu.h"
#include "BMenuBar.h"
#include "BMenuField.h"
#include "BMenuItem.h"
#include "BPopUpMenu.h"
#include "BRadioButton.h"
#include "BScrollBar.h"
#include "BScrollView.h"
#include "BStringView.h"
#include "BTextControl.h"
#include "BTextView.h"
#include "BView.h"
#include "BWindow.h"
#include "InterfaceDefs.h"
#include "InterfaceTesting.h"

namespace {

// Four-character codes for the messages' what field. MessageReceived acts on kMsgAbout, kMsgSave
// and kMsgCancel; the others go on to BWindow.
enum : uint32 {
	kMsgSave = 'Save',
	kMsgCancel = 'Canc',
	kMsgAbout = 'Abou',
	kMsgAlarm = 'Alrm',
	kMsgMode = 'Mode',
	kMsgWholeDay = 'WDay',
	kMsgSummary = 'Summ',
};

// A strip of a week drawn with the view's own calls.
class WeekView : public BView {
public:
	// The view follows both sides of its parent, so its width can change; Draw therefore takes its
	// measures from Bounds() and keeps none between calls.
	explicit WeekView(BRect frame)
		: BView(frame, "week", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS)
	{
		SetViewColor(255, 255, 255);
	}

	// Paints the whole strip whatever the update rectangle. Order matters: cell fills first, then
	// separators and names, then the marks, and the frame last, since a later call covers an
	// earlier one.
	void Draw(BRect) override
	{
		static const char* kDays[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
		BRect bounds = Bounds();
		// Rectangles include both edges, so a strip from 12 to 443 has Width() 431 but covers 432
		// pixels; 432 / 7 gives about 61.7 for a day.
		float width = (bounds.Width() + 1) / 7;
		BFont font(be_plain_font);
		font.SetSize(10);
		SetFont(&font);
		font_height fh;
		// Must follow SetFont, since the metrics are those of the view's current font.
		GetFontHeight(&fh);
		for (int i = 0; i < 7; i++) {
			BRect cell(bounds.left + i * width, bounds.top, bounds.left + (i + 1) * width - 1,
				bounds.bottom);
			// Indices 5 and 6 are Saturday and Sunday, which get a tinted ground.
			if (i >= 5) {
				SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_LIGHTEN_1_TINT));
				FillRect(cell);
			}
			// Wednesday is marked as the chosen day; the inset of one pixel leaves a rim of
			// background around it.
			if (i == 2) {
				SetHighColor(255, 236, 160);
				FillRect(cell.InsetByCopy(1, 1));
			}
			SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_2_TINT));
			StrokeLine(cell.RightTop(), cell.RightBottom());
			SetHighColor(60, 60, 60);
			SetLowColor(255, 255, 255);
			float textWidth = StringWidth(kDays[i]);
			// Half of the space left over goes before the name, which centres it. DrawString takes
			// the baseline, so the ascent is added to keep the letters below the top edge.
			DrawString(kDays[i], BPoint(cell.left + (cell.Width() - textWidth) / 2,
				cell.top + fh.ascent + 3));
		}
		// An event on Tuesday to Thursday and an alarm mark on Friday.
		SetHighColor(60, 60, 220);
		// With days 60 wide the bar runs from 64 to 235: it starts 4 pixels inside Tuesday (60 to
		// 119) and ends 4 before Thursday's last pixel (239).
		FillRoundRect(BRect(bounds.left + width + 4, bounds.top + 20, bounds.left + 4 * width - 5,
			bounds.top + 31), 4, 4);
		SetHighColor(255, 255, 255);
		DrawString("Team week", BPoint(bounds.left + width + 10, bounds.top + 29));
		SetHighColor(220, 40, 40);
		// 4.5 day widths from the left is the middle of the fifth cell, Friday.
		FillEllipse(BPoint(bounds.left + 4.5f * width, bounds.top + 26), 5, 5);
		SetHighColor(0, 160, 0);
		// Centred at 5.5 day widths, which is Saturday; the base is 10 wide and the tip 10 above
		// it.
		FillTriangle(BPoint(bounds.left + 5.5f * width - 5, bounds.top + 31),
			BPoint(bounds.left + 5.5f * width + 5, bounds.top + 31),
			BPoint(bounds.left + 5.5f * width, bounds.top + 21));
		SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_3_TINT));
		StrokeRect(bounds);
	}
};

// Builds its whole view tree in the constructor and answers the few commands that do something.
// Each frame is given in the coordinates of the view's parent.
class DemoWindow : public BWindow {
public:
	// The frame includes its edges, so 120 to 599 by 120 to 519 makes 480 by 400 pixels.
	// B_QUIT_ON_WINDOW_CLOSE lets closing this window end app.Run().
	DemoWindow()
		: BWindow(BRect(120, 120, 599, 519), "Platform demo", B_TITLED_WINDOW,
			B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS | B_QUIT_ON_WINDOW_CLOSE)
	{
		BRect bounds = Bounds();
		BMenuBar* bar = new BMenuBar(BRect(0, 0, bounds.right, 0), "menu bar");
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("New event", new BMessage('NewE'), 'N'));
		file->AddItem(new BMenuItem("Save", new BMessage(kMsgSave), 'S'));
		file->AddSeparatorItem();
		file->AddItem(new BMenuItem("About", new BMessage(kMsgAbout)));
		file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
		bar->AddItem(file);
		BMenu* edit = new BMenu("Edit");
		edit->AddItem(new BMenuItem("Cut", new BMessage(B_CUT), 'X'));
		edit->AddItem(new BMenuItem("Copy", new BMessage(B_COPY), 'C'));
		edit->AddItem(new BMenuItem("Paste", new BMessage(B_PASTE), 'V'));
		bar->AddItem(edit);
		BMenu* view = new BMenu("View");
		// In radio mode marking one item unmarks the others, so one view is chosen at a time.
		view->SetRadioMode(true);
		view->AddItem(new BMenuItem("Form", new BMessage('Form')));
		view->AddItem(new BMenuItem("Overview", new BMessage('Over')));
		view->ItemAt(0)->SetMarked(true);
		bar->AddItem(view);
		AddChild(bar);

		// Starts one pixel below the bar's frame, which is read here, so the bar must be filled
		// and attached before this line.
		BView* back = new BView(BRect(0, bar->Frame().bottom + 1, bounds.right, bounds.bottom),
			"back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		back->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(back);
		BRect area = back->Bounds().InsetByCopy(12, 10);

		BBox* box = new BBox(BRect(area.left, area.top, area.right, area.top + 186), "event",
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
		box->SetLabel("Event");
		back->AddChild(box);
		// In the box's own coordinates, as the controls below become its children.
		BRect inner = box->Bounds().InsetByCopy(12, 0);
		// Top of the current row. The steps give 24 + 32 + 32 + 34 + 28 = 150, and the week strip
		// ends at 186, the height given to the box; change them together.
		float y = 24;
		BTextControl* summary = new BTextControl(BRect(inner.left, y, inner.right, y + 23),
			"summary", "Summary", "Dentist appointment", new BMessage(kMsgSummary),
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
		// The same divider in all three labelled controls lines up their input parts; the radio
		// buttons start at 70 for the same reason.
		summary->SetDivider(70);
		box->AddChild(summary);
		y += 32;
		BTextControl* location = new BTextControl(BRect(inner.left, y, inner.right, y + 23),
			"location", "Location", "Market Street 12", nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
		location->SetDivider(70);
		box->AddChild(location);
		y += 32;
		BPopUpMenu* alarms = new BPopUpMenu("alarm");
		const char* choices[] = {"None", "5 minutes", "15 minutes", "1 hour", "1 day"};
		for (const char* choice : choices) {
			// A menu item owns its message, so each needs a new one; the choice travels in it as a
			// string.
			BMessage* message = new BMessage(kMsgAlarm);
			message->AddString("alarm", choice);
			alarms->AddItem(new BMenuItem(choice, message));
		}
		// Index 2 is "15 minutes", which the status text at the bottom repeats.
		alarms->ItemAt(2)->SetMarked(true);
		BMenuField* alarm = new BMenuField(BRect(inner.left, y, inner.left + 220, y + 25), "alarm",
			"Alarm", alarms);
		alarm->SetDivider(70);
		box->AddChild(alarm);
		BCheckBox* wholeDay = new BCheckBox(BRect(inner.left + 240, y + 2, inner.right, y + 23),
			"whole day", "Whole day", new BMessage(kMsgWholeDay));
		box->AddChild(wholeDay);
		y += 34;
		BStringView* show = new BStringView(BRect(inner.left, y, inner.left + 66, y + 20), "show",
			"Show");
		box->AddChild(show);
		const char* modes[] = {"Month", "Week", "Day"};
		for (int i = 0; i < 3; i++) {
			BMessage* message = new BMessage(kMsgMode);
			message->AddInt32("mode", i);
			// Buttons are 80 wide at steps of 90: 70 to 150, 160 to 240 and 250 to 330 from the
			// inner left edge.
			BRadioButton* radio = new BRadioButton(BRect(inner.left + 70 + i * 90, y,
				inner.left + 150 + i * 90, y + 20), modes[i], modes[i], message);
			if (i == 1)
				radio->SetValue(B_CONTROL_ON);
			box->AddChild(radio);
		}
		y += 28;
		WeekView* week = new WeekView(BRect(inner.left, y, inner.right, y + 36));
		box->AddChild(week);

		float top = box->Frame().bottom + 10;
		BStringView* descLabel = new BStringView(BRect(area.left, top, area.right, top + 16),
			"description label", "Description");
		back->AddChild(descLabel);
		top += 20;
		// Leaves room at the right for the scroll bar, which the scroll view adds outside its
		// target's frame.
		BTextView* description = new BTextView(BRect(area.left + 2, top + 2,
			area.right - 2 - B_V_SCROLL_BAR_WIDTH, area.bottom - 44), "description",
			BRect(2, 2, area.Width() - 20, 200), B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		description->SetText("Bring the insurance card.\nAsk about the follow-up visit "
			"and write the next date into the calendar.");
		// The scroll view takes the text view as its child, so only the scroll view is added to
		// back.
		BScrollView* scroll = new BScrollView("description scroll", description,
			B_FOLLOW_ALL_SIDES, 0, false, true);
		back->AddChild(scroll);

		BStringView* status = new BStringView(BRect(area.left, area.bottom - 26, area.left + 200,
			area.bottom - 6), "status", "Alarm in 15 minutes", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
		status->SetHighColor(0, 120, 0);
		back->AddChild(status);
		// Cancel and Save are both 84 wide with a gap of 12, and follow the lower right corner
		// when the window is resized.
		BButton* cancel = new BButton(BRect(area.right - 180, area.bottom - 30, area.right - 96,
			area.bottom), "cancel", "Cancel", new BMessage(kMsgCancel),
			B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		back->AddChild(cancel);
		BButton* save = new BButton(BRect(area.right - 84, area.bottom - 30, area.right,
			area.bottom), "save", "Save", new BMessage(kMsgSave), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		back->AddChild(save);
		// The default button and the focus belong to the window, so both calls come after the
		// views are attached.
		save->MakeDefault(true);
		summary->MakeFocus(true);
		SetSizeLimits(400, 2000, 360, 2000);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kMsgAbout:
				(new BAlert("About", "A window with every control of the layer.", "OK"))->Go(nullptr);
				break;
			case kMsgSave:
			case kMsgCancel:
				// Posted rather than called, so the window quits after this handler has returned.
				// Save stores nothing here.
				PostMessage(B_QUIT_REQUESTED);
				break;
			default:
				BWindow::MessageReceived(message);
		}
	}
};

} // namespace

int main(int argc, char** argv)
{
	const char* renderPath = nullptr;
	// A "--render" without a path after it is ignored and the window opens as usual; with several,
	// the last path counts.
	for (int i = 1; i < argc; i++)
		if (strcmp(argv[i], "--render") == 0 && i + 1 < argc)
			renderPath = argv[++i];
	// The application object must exist before the first window is made.
	BApplication app("application/x-vnd.agendo-platform-demo");
	DemoWindow* window = new DemoWindow();
	window->Show();
	if (renderPath != nullptr) {
		// Lets pending events, such as those of Show(), run before the picture is taken, as
		// app.Run() is not entered on this path.
		test_process_events();
		status_t status = render_window_to_png(window, renderPath);
		if (status != B_OK)
			fprintf(stderr, "platform_demo: could not write %s\n", renderPath);
		// Quit() needs the window locked and deletes it, so window must not be used afterwards.
		window->Lock();
		window->Quit();
		return status == B_OK ? 0 : 1;
	}
	app.Run();
	return 0;
}
