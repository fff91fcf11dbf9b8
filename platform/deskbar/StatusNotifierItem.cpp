/*
 * Puts a tray icon on the session bus as two objects, the item and its menu, and passes a host's
 * calls to the owner's handlers. The constructor only prepares the objects; Show registers them,
 * then the service name, then tells the watcher, and Hide takes it all back. The setters keep the
 * latest picture, tip and menu and emit a signal only on a change, while the accessors hand that
 * state out for the adaptors. Menu ids are those of the TrayMenu set last, with 0 for the menu
 * itself.
 */
#include "StatusNotifierItem.h"

#include <unistd.h>

#include <cstdlib>

#include <QCoreApplication>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include "DBusMenuAdaptor.h"
#include "Diagnostics.h"
#include "SniItemAdaptor.h"

namespace {

const char* const kWatcherService = "org.kde.StatusNotifierWatcher";
const char* const kWatcherPath = "/StatusNotifierWatcher";
const char* const kItemPath = "/StatusNotifierItem";
const char* const kMenuPath = "/MenuBar";

// The dbusmenu label marks its access key with "_"; a plain one is doubled.
QString menu_label(const std::string& label)
{
	return QString::fromUtf8(label.c_str()).replace(QLatin1Char('_'), QLatin1String("__"));
}

// Writes each pixel as the bytes A, R, G, B by hand, so the result is the same on little and big
// endian machines: 0x80FF0000 becomes 80 FF 00 00. A 16 by 16 picture gives 1024 bytes, a null one
// an empty array.
SniPixmap to_pixmap(const QImage& picture)
{
	QImage image = picture.convertToFormat(QImage::Format_ARGB32);
	SniPixmap pixmap;
	pixmap.width = image.width();
	pixmap.height = image.height();
	// Widening the first factor makes the whole product qsizetype, so a large picture does not
	// overflow int.
	pixmap.pixels.resize(qsizetype(image.width()) * image.height() * 4);
	char* out = pixmap.pixels.data();
	for (int y = 0; y < image.height(); y++) {
		const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
		for (int x = 0; x < image.width(); x++) {
			QRgb pixel = line[x];
			*out++ = char(qAlpha(pixel));
			*out++ = char(qRed(pixel));
			*out++ = char(qGreen(pixel));
			*out++ = char(qBlue(pixel));
		}
	}
	return pixmap;
}

} // namespace

StatusNotifierItem::StatusNotifierItem(const QString& id, Handlers handlers, QObject* parent)
	:
	QObject(parent),
	fId(id),
	fHandlers(std::move(handlers))
{
	sni::register_types();
	static int sCount = 0;
	// The process id separates programs and the counter separates items within one: the first item
	// of process 4242 ends in "-4242-1".
	fService = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(++sCount);
	// Two objects are needed because ExportAdaptors exports every adaptor of the registered
	// object, and item and menu live at different paths.
	fItemObject = new QObject(this);
	new SniItemAdaptor(fItemObject, this);
	fMenuObject = new QObject(this);
	new DBusMenuAdaptor(fMenuObject, this);
}

StatusNotifierItem::~StatusNotifierItem()
{
	// Leaves the bus while the members are still alive; the two exported objects are deleted only
	// afterwards, as children, by QObject's destructor.
	Hide();
}

bool StatusNotifierItem::HostAvailable()
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	// An unset or empty address answers false before any connection is tried.
	if (address == nullptr || address[0] == '\0')
		return false;
	// A program that asks before it has an application (BDeskbar's
	// IsRunning) takes a connection of its own for the question.
	if (QCoreApplication::instance() == nullptr) {
		bool available = false;
		{
			// The inner block ends the life of this handle before disconnectFromBus, since a
			// connection stays open while a QDBusConnection still refers to it.
			QDBusConnection probe = QDBusConnection::connectToBus(
				QDBusConnection::SessionBus, QStringLiteral("agendo-tray-probe"));
			available = HostAvailableOn(probe);
		}
		QDBusConnection::disconnectFromBus(QStringLiteral("agendo-tray-probe"));
		return available;
	}
	return HostAvailableOn(QDBusConnection::sessionBus());
}

bool StatusNotifierItem::HostAvailableOn(QDBusConnection bus)
{
	if (!bus.isConnected() || bus.interface() == nullptr)
		return false;
	// Asked first so that the property call below goes out only when somebody owns the watcher's
	// name.
	if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kWatcherService)))
		return false;
	QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kWatcherService),
		QString::fromLatin1(kWatcherPath), QStringLiteral("org.freedesktop.DBus.Properties"),
		QStringLiteral("Get"));
	call << QString::fromLatin1(kWatcherService)
		<< QStringLiteral("IsStatusNotifierHostRegistered");
	// Blocks the caller for two seconds at most; a timeout or an error makes the reply invalid and
	// counts as no host.
	QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, 2000);
	return reply.isValid() && reply.value().variant().toBool();
}

bool StatusNotifierItem::Show()
{
	if (fShown)
		return true;
	QDBusConnection bus = QDBusConnection::sessionBus();
	if (!bus.isConnected())
		return false;
	// The objects go first and the name last, so that whoever sees the name appear finds the
	// objects in place.
	if (!bus.registerObject(QString::fromLatin1(kItemPath), fItemObject,
			QDBusConnection::ExportAdaptors)
		|| !bus.registerObject(QString::fromLatin1(kMenuPath), fMenuObject,
			QDBusConnection::ExportAdaptors)
		|| !bus.registerService(fService)) {
		diagnostic("tray: cannot put the item on the session bus");
		bus.unregisterObject(QString::fromLatin1(kItemPath));
		bus.unregisterObject(QString::fromLatin1(kMenuPath));
		return false;
	}
	// Must precede RegisterWithWatcher, which does nothing while this is false.
	fShown = true;
	// A watcher that starts (again) later learns of the item as well.
	fWatcher = new QDBusServiceWatcher(QString::fromLatin1(kWatcherService), bus,
		QDBusServiceWatcher::WatchForRegistration, this);
	connect(fWatcher, &QDBusServiceWatcher::serviceRegistered, this,
		[this](const QString&) { RegisterWithWatcher(); });
	RegisterWithWatcher();
	// True means that the item is on the bus; whether a watcher took it is not known here.
	return true;
}

void StatusNotifierItem::Hide()
{
	if (!fShown)
		return;
	fShown = false;
	// Without this a watcher that starts later would still trigger a registration. The present
	// watcher gets no call and can only notice that the service name is gone.
	delete fWatcher;
	fWatcher = nullptr;
	QDBusConnection bus = QDBusConnection::sessionBus();
	bus.unregisterService(fService);
	bus.unregisterObject(QString::fromLatin1(kItemPath));
	bus.unregisterObject(QString::fromLatin1(kMenuPath));
}

void StatusNotifierItem::RegisterWithWatcher()
{
	if (!fShown)
		return;
	QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kWatcherService),
		QString::fromLatin1(kWatcherPath), QString::fromLatin1(kWatcherService),
		QStringLiteral("RegisterStatusNotifierItem"));
	call << fService;
	// Not waited for: the watcher may ask the item for its properties
	// before it answers.
	QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

void StatusNotifierItem::SetPicture(const QImage& picture)
{
	if (picture == fPicture)
		return;
	fPicture = picture;
	// A picture 16 pixels wide is offered at widths 16 and 32, one of 32 or more only as it is.
	fPixmaps = {to_pixmap(picture)};
	// Hosts draw small pictures blurred when they scale them up.
	if (picture.width() < 32 && picture.width() > 0)
		fPixmaps.append(to_pixmap(picture.scaled(picture.width() * 2, picture.height() * 2)));
	emit NewIcon();
}

void StatusNotifierItem::SetToolTip(const QString& text)
{
	if (text == fToolTip)
		return;
	fToolTip = text;
	emit NewToolTip();
}

void StatusNotifierItem::SetMenu(const TrayMenu& menu)
{
	if (menu == fMenu)
		return;
	fMenu = menu;
	// Menu and revision are both updated before the signal, so a slot that reads them sees the new
	// state. Parent 0 declares the whole tree changed.
	fRevision++;
	emit LayoutUpdated(fRevision, 0);
}

void StatusNotifierItem::Activated(uint32 buttons, int x, int y)
{
	if (!fHandlers.clicked)
		return;
	// Several hosts send (0, 0) when they do not know the place.
	QPoint where(x, y);
	// The pointer refers to a local, so the handler must not keep it. Only (0, 0) counts as
	// unknown; (0, 5) is passed on as a place.
	fHandlers.clicked(buttons, x == 0 && y == 0 ? nullptr : &where);
}

bool StatusNotifierItem::MenuAboutToShow(int32 id)
{
	if (id != 0)
		return false;
	// The handler may call SetMenu before it returns, and a changed menu raises the revision, say
	// from 4 to 5. The result is then true, telling the host to fetch the layout again; an equal
	// menu leaves it false.
	uint revision = fRevision;
	if (fHandlers.menuAboutToShow)
		fHandlers.menuAboutToShow();
	return revision != fRevision;
}

void StatusNotifierItem::MenuEvent(int32 id, const QString& eventId)
{
	if (eventId != QLatin1String("clicked") || !fHandlers.menuChosen)
		return;
	const TrayMenuEntry* entry = fMenu.EntryAt(id);
	// A host may send an id from an older menu or one that cannot be chosen, so the root,
	// separators, submenus and disabled entries are dropped here.
	if (entry == nullptr || id == 0 || entry->separator || entry->submenu || !entry->enabled)
		return;
	fHandlers.menuChosen(id);
}

// States only what departs from the dbusmenu defaults: "enabled" appears just when false. An
// unmarked radio entry gets toggle-state 0, while an unmarked entry of an ordinary menu gets no
// toggle at all.
QVariantMap StatusNotifierItem::Properties(int32 id, const QStringList& names) const
{
	QVariantMap all;
	const TrayMenuEntry* entry = fMenu.EntryAt(id);
	if (entry == nullptr)
		return all;
	if (id == 0) {
		all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
	} else if (entry->separator) {
		all.insert(QStringLiteral("type"), QStringLiteral("separator"));
	} else {
		all.insert(QStringLiteral("label"), menu_label(entry->label));
		if (!entry->enabled)
			all.insert(QStringLiteral("enabled"), false);
		if (entry->submenu) {
			all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
		} else if (entry->marked || entry->radio) {
			all.insert(QStringLiteral("toggle-type"),
				entry->radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
			all.insert(QStringLiteral("toggle-state"), entry->marked ? 1 : 0);
		}
	}
	// An empty list asks for everything; otherwise names that the entry lacks are left out without
	// an error.
	if (names.isEmpty())
		return all;
	QVariantMap chosen;
	for (const QString& name : names)
		if (all.contains(name))
			chosen.insert(name, all.value(name));
	return chosen;
}

// Depth 0 gives the entry alone, 1 adds its children, and a negative depth descends to the end. An
// unknown parent yields its id with no properties or children. The recursion ends because TrayMenu
// gives children higher ids than their parent.
DBusMenuLayout StatusNotifierItem::Layout(int32 parent, int depth, const QStringList& names) const
{
	DBusMenuLayout layout;
	layout.id = parent;
	layout.properties = Properties(parent, names);
	const TrayMenuEntry* entry = fMenu.EntryAt(parent);
	if (entry == nullptr || depth == 0)
		return layout;
	for (int32 child : entry->children) {
		DBusMenuLayout sub = Layout(child, depth < 0 ? -1 : depth - 1, names);
		layout.children.append(QDBusVariant(QVariant::fromValue(sub)));
	}
	return layout;
}
