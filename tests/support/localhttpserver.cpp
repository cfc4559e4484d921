#include "localhttpserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The request at the start of the bytes, and how many bytes it took; nothing
// while its head is incomplete. Requests here carry no body.
std::optional<std::pair<LocalHttpServer::Request, qsizetype>> parse(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.first(end).split('\n');
    LocalHttpServer::Request request;
    const QList<QByteArray> first = lines.front().trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    QByteArray pathAndQuery = request.target;
    if (pathAndQuery.startsWith("http://")) {
        const qsizetype slash = pathAndQuery.indexOf('/', 7);
        pathAndQuery = slash < 0 ? QByteArray("/") : pathAndQuery.sliced(slash);
    }
    const qsizetype question = pathAndQuery.indexOf('?');
    request.path = question < 0 ? pathAndQuery : pathAndQuery.first(question);
    request.query = question < 0 ? QByteArray() : pathAndQuery.sliced(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append(
                {line.first(colon).trimmed().toLower(), line.sliced(colon + 1).trimmed()});
    }
    return std::pair {request, end + 4};
}

} // namespace

QByteArray LocalHttpServer::Request::header(const QByteArray& lowerCaseName) const
{
    for (const auto& [name, value] : headers) {
        if (name == lowerCaseName)
            return value;
    }
    return QByteArray();
}

QList<QByteArray> LocalHttpServer::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& header : headers)
        names << header.first;
    return names;
}

LocalHttpServer::LocalHttpServer(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("the local HTTP server cannot listen: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

LocalHttpServer::~LocalHttpServer()
{
    m_server->close();
    for (const QPointer<QTcpSocket>& socket : m_sockets) {
        if (socket)
            socket->abort();
    }
}

quint16 LocalHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LocalHttpServer::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

quint16 LocalHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LocalHttpServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_sockets << socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_received.remove(socket);
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::readFrom(QTcpSocket* socket)
{
    QByteArray& received = m_received[socket];
    received += socket->readAll();
    while (const auto parsed = parse(received)) {
        received.remove(0, parsed->second);
        m_requests << parsed->first;
        answer(socket, parsed->first);
    }
}

void LocalHttpServer::answer(QTcpSocket* socket, const Request& request)
{
    const Reply reply = m_handler ? m_handler(request) : Reply {404, "{}"};
    switch (reply.delivery) {
    case Reply::Delivery::Never:
        return;
    case Reply::Delivery::Held:
        m_held.append({socket, reply});
        return;
    default:
        break;
    }
    if (reply.delayMs <= 0) {
        send(socket, reply);
        return;
    }
    QTimer::singleShot(reply.delayMs, socket, [socket, reply] { send(socket, reply); });
}

int LocalHttpServer::releaseHeld()
{
    const auto held = std::exchange(m_held, {});
    int sent = 0;
    for (const auto& [socket, reply] : held) {
        if (!socket)
            continue;
        Reply whole = reply;
        whole.delivery = Reply::Delivery::Whole;
        send(socket, whole);
        ++sent;
    }
    return sent;
}

void LocalHttpServer::send(QTcpSocket* socket, const Reply& reply)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    using Delivery = Reply::Delivery;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (reply.delivery == Delivery::WithoutLength)
        head += "Connection: close\r\n";
    else
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "\r\n";
    const bool cut = reply.delivery == Delivery::CutInTheMiddle;
    socket->write(head + (cut ? reply.body.first(reply.body.size() / 2) : reply.body));
    socket->flush();
    if (cut || reply.delivery == Delivery::WithoutLength)
        socket->disconnectFromHost();
}
