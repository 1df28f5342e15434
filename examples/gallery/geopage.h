// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

#ifndef GEOPAGE_H
#define GEOPAGE_H

#include <QWidget>

class QLabel;
class QLineEdit;

// A geo: URI field and the map address geo-scheme-handler would open for it,
// recomputed on every edit of the URI or of the three templates.
class GeoPage : public QWidget
{
    Q_OBJECT
public:
    explicit GeoPage(QWidget *parent = nullptr);

private:
    void updateAddress();

    QLineEdit *m_uri;
    QLineEdit *m_coordinateTemplate;
    QLineEdit *m_queryTemplate;
    QLineEdit *m_fallbackUrl;
    QLabel *m_address;
};

#endif
