// A platform plug-in that only names itself "wayland", for a machine without Qt's Wayland platform:
// the booth's start-up reads its name. It offers no platform, so were Qt ever to load it, Qt would
// abort, which a test sees.
#include <QObject>
#include <QtPlugin>

class FakeWaylandPlatform : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE "fakeplatform.json")
};

#include "fakeplatform.moc"
