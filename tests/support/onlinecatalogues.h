#pragma once

#include "localhttpserver.h"

#include <QFile>

#include <optional>

// The two on-line catalogues as a local server answers them in tests: each
// request answered as the test sets it, a request it does not set with 404.
namespace OnlineCatalogues {

using Reply = LocalHttpServer::Reply;
using Delivery = Reply::Delivery;

// An answer in the published form of a source, from the seed corpus of the
// readers ("google_books/empty.json").
inline QByteArray answer(const char* name)
{
    QFile file(QStringLiteral(TOMARIO_ANSWERS_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no answer %s", name);
    return file.readAll();
}

inline Reply json(const QByteArray& body, Delivery delivery = Delivery::Whole)
{
    Reply reply;
    reply.body = body;
    reply.delivery = delivery;
    return reply;
}

inline Reply status(int code)
{
    Reply reply;
    reply.status = code;
    reply.body = "{\"error\": \"x\"}";
    return reply;
}

inline Reply redirectTo(const QByteArray& location)
{
    Reply reply = status(302);
    reply.headers.append(std::pair {QByteArray("Location"), location});
    return reply;
}

// Valid JSON of two megabytes.
inline QByteArray twoMegabytes()
{
    return "{\"padding\": \"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
}

struct Replies
{
    std::optional<Reply> books; // Open Library: /api/books
    std::optional<Reply> isbn; // Open Library: /isbn/<isbn>.json
    std::optional<Reply> edition; // Open Library: /books/OL7M.json
    std::optional<Reply> author; // Open Library: /authors/<key>.json
    std::optional<Reply> volumes; // Google Books: /books/v1/volumes

    Reply answer(const LocalHttpServer::Request& request) const
    {
        const QByteArray& path = request.path;
        const std::optional<Reply>* reply = path.endsWith("/api/books") ? &books
            : path.contains("/isbn/")                                   ? &isbn
            : path.endsWith("/books/OL7M.json")                         ? &edition
            : path.contains("/authors/")                                ? &author
            : path.endsWith("/books/v1/volumes")                        ? &volumes
                                                                        : nullptr;
        return reply && *reply ? **reply : status(404);
    }
};

} // namespace OnlineCatalogues
