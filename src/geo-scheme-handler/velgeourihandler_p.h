// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef VELGEOURIHANDLER_P_H
#define VELGEOURIHANDLER_P_H

#include <QSharedData>
#include <QString>

class VelGeoUriHandlerPrivate : public QSharedData
{
public:
    QString m_coordTmpl;
    QString m_queryTmpl;
    /* Returned without placeholder replacement. */
    QString m_fallbackUrl;
};

#endif
