// The PostgreSQL client library is loaded when the first server session opens, not when the
// program starts: it and what it brings (TLS, Kerberos, LDAP) cost a file-based session a good
// part of its start-up in the dynamic loader. The driver calls the library's functions by their
// own names; each name below forwards to the function of the library loaded on first use.
// A function the driver starts to use needs its line here (the link names what is missing).
// Programs that link libpq themselves (tests, the data file tool) may take either definition:
// both end in the same library.

#include "util/Exceptions.h"

#include <libpq-fe.h>

#include <QString>

#include <dlfcn.h>
#include <mutex>

namespace {

void* GLibrary = nullptr;
QString GLoadFailure;

void* Library()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The soname of the ABI the driver is built against.
        GLibrary = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!GLibrary) {
            const char* why = dlerror();
            GLoadFailure = QStringLiteral("Клиентская библиотека PostgreSQL не загружена: %1")
                               .arg(QString::fromLocal8Bit(why ? why : "libpq.so.5"));
        }
    });
    if (!GLibrary)
        throw EDatabaseError(GLoadFailure);
    return GLibrary;
}

template <typename TFunction>
TFunction Resolve(const char* name)
{
    void* symbol = dlsym(Library(), name);
    if (!symbol)
        throw EDatabaseError(QStringLiteral("Клиентская библиотека PostgreSQL без функции %1").arg(QLatin1String(name)));
    return reinterpret_cast<TFunction>(symbol);
}

}  // namespace

// Each forwarder resolves its function once; the declaration of libpq-fe.h checks the signature.
#define GMD_PQ_FORWARD(result, name, parameters, arguments)                                                                      \
    extern "C" result name parameters                                                                                            \
    {                                                                                                                            \
        static const auto function = Resolve<result(*) parameters>(#name);                                                       \
        return function arguments;                                                                                               \
    }

// What frees a result, a session or a buffer of the library has nothing to free when the library
// never loaded, and must not throw from the destructors that call it.
#define GMD_PQ_RELEASE(name, type)                                                                                               \
    extern "C" void name(type object)                                                                                            \
    {                                                                                                                            \
        if (object) {                                                                                                            \
            static const auto function = Resolve<void (*)(type)>(#name);                                                         \
            function(object);                                                                                                    \
        }                                                                                                                        \
    }

GMD_PQ_FORWARD(int, PQcancel, (PGcancel * cancel, char* errbuf, int errbufsize), (cancel, errbuf, errbufsize))
GMD_PQ_RELEASE(PQclear, PGresult*)
GMD_PQ_FORWARD(char*, PQcmdTuples, (PGresult * res), (res))
GMD_PQ_FORWARD(PGconn*, PQconnectdb, (const char* conninfo), (conninfo))
GMD_PQ_FORWARD(int, PQconsumeInput, (PGconn * conn), (conn))
GMD_PQ_FORWARD(char*, PQerrorMessage, (const PGconn* conn), (conn))
GMD_PQ_RELEASE(PQfinish, PGconn*)
GMD_PQ_FORWARD(char*, PQfname, (const PGresult* res, int field_num), (res, field_num))
GMD_PQ_RELEASE(PQfreeCancel, PGcancel*)
GMD_PQ_RELEASE(PQfreemem, void*)
GMD_PQ_FORWARD(Oid, PQftable, (const PGresult* res, int field_num), (res, field_num))
GMD_PQ_FORWARD(int, PQftablecol, (const PGresult* res, int field_num), (res, field_num))
GMD_PQ_FORWARD(Oid, PQftype, (const PGresult* res, int field_num), (res, field_num))
GMD_PQ_FORWARD(PGcancel*, PQgetCancel, (PGconn * conn), (conn))
GMD_PQ_FORWARD(PGresult*, PQgetResult, (PGconn * conn), (conn))
GMD_PQ_FORWARD(int, PQgetisnull, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
GMD_PQ_FORWARD(int, PQgetlength, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
GMD_PQ_FORWARD(char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
GMD_PQ_FORWARD(int, PQisBusy, (PGconn * conn), (conn))
GMD_PQ_FORWARD(int, PQnfields, (const PGresult* res), (res))
GMD_PQ_FORWARD(int, PQntuples, (const PGresult* res), (res))
GMD_PQ_FORWARD(char*, PQresultErrorMessage, (const PGresult* res), (res))
GMD_PQ_FORWARD(char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode))
GMD_PQ_FORWARD(ExecStatusType, PQresultStatus, (const PGresult* res), (res))
GMD_PQ_FORWARD(int, PQsendDescribePrepared, (PGconn * conn, const char* stmt), (conn, stmt))
GMD_PQ_FORWARD(int, PQsendPrepare, (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
               (conn, stmtName, query, nParams, paramTypes))
GMD_PQ_FORWARD(int, PQsendQuery, (PGconn * conn, const char* query), (conn, query))
GMD_PQ_FORWARD(int, PQsendQueryParams,
               (PGconn * conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues,
                const int* paramLengths, const int* paramFormats, int resultFormat),
               (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
GMD_PQ_FORWARD(int, PQsendQueryPrepared,
               (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues, const int* paramLengths,
                const int* paramFormats, int resultFormat),
               (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
GMD_PQ_FORWARD(int, PQsetClientEncoding, (PGconn * conn, const char* encoding), (conn, encoding))
GMD_PQ_FORWARD(PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void* arg), (conn, proc, arg))
GMD_PQ_FORWARD(int, PQsocket, (const PGconn* conn), (conn))
GMD_PQ_FORWARD(ConnStatusType, PQstatus, (const PGconn* conn), (conn))
GMD_PQ_FORWARD(PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn))
GMD_PQ_FORWARD(unsigned char*, PQunescapeBytea, (const unsigned char* strtext, size_t* retbuflen), (strtext, retbuflen))
