#pragma once
// The peers of the link server: one per gateway connection, with the unfinished tail of its byte
// stream kept between data events.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "common/vb/Bytes.h"
#include "common/vb/Date.h"
#include "common/vb/KeyedCollection.h"

class clsHost {
public:
    clsHost();

    // Copies the kept bytes to the start of Buf (growing it when shorter); nothing when none.
    void GetBuf(QByteArray& Buf) const;
    // Keeps nCount bytes of Buf from nFrom (none when nCount is 0 or the range is not in Buf).
    void SetBuf(vb::ByteSpan Buf, int64_t nFrom, int64_t nCount);
    void ClearBuf() { DecodeCount = 0; }
    // Every link change drops the kept bytes.
    void SetLinked(bool bNewLinked);

    [[nodiscard]] vb::Date tChanged() const { return m_tChanged; }

    QString sHostIP;
    QString sHostName;
    int32_t nSockIndex = -1;
    bool bLinked = false;
    int32_t DecodeCount = 0;

private:
    vb::Date m_tChanged;
    QByteArray m_Buf;
};

class cltHost {
public:
    // A new peer with the defaults under sKey (without a key when it is ""); nullptr when the key is
    // taken.
    clsHost* Add(const QString& sKey);
    [[nodiscard]] clsHost* Item(int nIndex) const { return m_col.Item(nIndex); }
    [[nodiscard]] clsHost* Item(const QString& sKey) const { return m_col.Item(sKey); }
    [[nodiscard]] int Count() const { return m_col.Count(); }
    bool Remove(const QString& sKey) { return m_col.Remove(sKey); }
    [[nodiscard]] auto begin() const { return m_col.begin(); }
    [[nodiscard]] auto end() const { return m_col.end(); }

    // The slot of the peer with exactly this address, or -1. The whole address is compared, so two
    // peers never share a slot.
    [[nodiscard]] int32_t GetSockIndex(const QString& sHostIP) const;
    // The slot a new peer gets: one above the highest slot in use (slot 0 is the listener's).
    [[nodiscard]] int32_t NewSockIndex() const;

    // The key of a slot's peer.
    [[nodiscard]] static QString Key(int32_t nSockIndex) { return QStringLiteral("Tovra%1").arg(nSockIndex); }

private:
    vb::KeyedCollection<clsHost> m_col;
};

// The viewer's peers, created by the start-up before the main window and released at shut-down.
extern cltHost* gHostList;
