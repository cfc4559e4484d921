#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <utility>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks, running in
// the event loop of the thread that makes it. Each request is answered with
// what the handler returns for it, sent whole, late, cut short, held back
// until released, or not at all. Destroying the server closes every
// connection.
class LocalHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        // As the request line has it: a path, or a whole address when the
        // server is asked as a proxy.
        QByteArray target;
        // The path and the query of the target.
        QByteArray path;
        QByteArray query;
        // Names in lower case, in the order sent.
        QList<std::pair<QByteArray, QByteArray>> headers;

        QByteArray header(const QByteArray& lowerCaseName) const;
        QList<QByteArray> headerNames() const;
    };

    struct Reply
    {
        enum class Delivery {
            Whole, // with its length
            WithoutLength, // the connection closed at its end
            CutInTheMiddle, // the whole length announced, half the body sent, closed
            Held, // sent by releaseHeld()
            Never, // no reply; the connection stays open
        };
        int status = 200;
        QByteArray body;
        Delivery delivery = Delivery::Whole;
        int delayMs = 0;
        QList<std::pair<QByteArray, QByteArray>> headers
            = {{"Content-Type", "application/json; charset=utf-8"}};
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit LocalHttpServer(Handler handler = {}, QObject* parent = nullptr);
    ~LocalHttpServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const;
    // http://127.0.0.1:<port>
    QUrl url() const;
    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // Sends the replies held back, and tells how many went.
    int releaseHeld();

    // A port of 127.0.0.1 on which nothing listens: connections are refused.
    static quint16 closedPort();

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    static void send(QTcpSocket* socket, const Reply& reply);

    Handler m_handler;
    QTcpServer* m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_received;
    QList<std::pair<QPointer<QTcpSocket>, Reply>> m_held;
    QList<Request> m_requests;
};
