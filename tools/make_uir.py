#!/usr/bin/env python3
"""Writes resources/TALVERION.uir, the panel file: three Qt Designer forms,
each under a <panel> element that carries its resource number (1 main panel,
2 progress popup, 3 logger settings). Edit the layout here and run
`python3 tools/make_uir.py`; the result is committed so that a build needs
no Python."""
import os
from xml.sax.saxutils import escape

def prop(name, inner, stdset=True):
    s = '' if stdset else ' stdset="0"'
    return f'<property name="{name}"{s}>{inner}</property>'

def string(v): return f'<string>{escape(v)}</string>'
def cb(name): return prop('callback', string(name), stdset=False)
def acc(name): return prop('accessibleName', string(name))
def geom(x, y, w, h): return prop('geometry', f'<rect><x>{x}</x><y>{y}</y><width>{w}</width><height>{h}</height></rect>')
def minsize(w, h): return prop('minimumSize', f'<size><width>{w}</width><height>{h}</height></size>')
def maxsize(w, h): return prop('maximumSize', f'<size><width>{w}</width><height>{h}</height></size>')

def widget(cls, name, *props, children=''):
    return f'<widget class="{cls}" name="{name}">{"".join(props)}{children}</widget>'

def item(w, extra=''): return f'<item{extra}>{w}</item>'

def layout(cls, name, items, spacing=None, margins=None, stretch=None):
    p = ''
    if spacing is not None: p += prop('spacing', f'<number>{spacing}</number>')
    if margins is not None:
        for side in ('leftMargin', 'topMargin', 'rightMargin', 'bottomMargin'):
            p += prop(side, f'<number>{margins}</number>')
    st = f' stretch="{stretch}"' if stretch else ''
    return f'<layout class="{cls}" name="{name}"{st}>{p}{"".join(items)}</layout>'

def spacer(name, horizontal=True):
    o = 'Qt::Horizontal' if horizontal else 'Qt::Vertical'
    return item(f'<spacer name="{name}">{prop("orientation", f"<enum>{o}</enum>")}</spacer>')

def label(name, text, *props): return widget('QLabel', name, prop('text', string(text)), *props)
def button(name, text, handler, *props): return widget('QPushButton', name, prop('text', string(text)), cb(handler), *props)
def check(name, text, handler, checked, *props):
    return widget('QCheckBox', name, prop('text', string(text)), prop('checked', f'<bool>{"true" if checked else "false"}</bool>'), cb(handler), *props)
def readonly_line(name, accessible, *props):
    return widget('QLineEdit', name, prop('readOnly', '<bool>true</bool>'), acc(accessible), *props)
# The desktop's size of font in a fixed-width family: the summary's columns line up.
def mono(): return prop('font', '<font><family>Monospace</family></font>')

SETS = ('Set 1', 'Set 2')
CHANNELS = (('Air', 'temperature'), ('CO2', 'CO2'), ('RH', 'humidity'))

def legend_row():
    # One line per record set, so that the legend fits a narrow window.
    rows = []
    for s in range(2):
        # The second set's traces are dashed; its row says so.
        items = [item(label(f'legendSet{s}', SETS[s] + (' (dashed):' if s else ':'), minsize(44, 0)))]
        for c, (short, long) in enumerate(CHANNELS):
            items.append(item(widget('QFrame', f'SWATCH_{s}_{c}', minsize(14, 14), maxsize(14, 14),
                                     acc(f'{SETS[s]} {long} colour'))))
            # The label text names the trace in the cursor readout ("Air 1 12# ...").
            items.append(item(label(f'TRACE_{s}_{c}', f'{short} {s + 1} ')))
        items.append(spacer(f'legendSpacer{s}'))
        if s == 0:
            items.append(item(label('AXISDATE', '', acc('Axis date'))))
        else:
            # How far set 2 was moved onto set 1 when both are drawn by elapsed time.
            items.append(item(label('SHIFTNOTE', '', acc('Set 2 shift'))))
        rows.append(item(layout('QHBoxLayout', f'legendRow{s}', items, spacing=4)))
    return layout('QVBoxLayout', 'legendRows', rows, spacing=2)

def set_group(s):
    return widget('QGroupBox', f'groupSet{s}', prop('title', string(f'{SETS[s]} ' + ('(download or file)' if s == 0 else '(file)'))),
                  children=layout('QVBoxLayout', f'groupSetLayout{s}', [
                      item(readonly_line(f'NAME_{s}', f'{SETS[s]} file name')),
                      # Four lines of up to 38 characters; the box is sized to them in its font.
                  item(widget('QPlainTextEdit', f'SUMMARY_{s}', prop('readOnly', '<bool>true</bool>'), mono(),
                                  prop('textLines', '<number>4</number>', stdset=False),
                                  prop('textColumns', '<number>38</number>', stdset=False),
                                  prop('lineWrapMode', '<enum>QPlainTextEdit::NoWrap</enum>'),
                                  prop('verticalScrollBarPolicy', '<enum>Qt::ScrollBarAlwaysOff</enum>'),
                                  acc(f'{SETS[s]} summary'))),
                  ], spacing=4, margins=6))

def main_panel():
    top_row = layout('QHBoxLayout', 'topRow', [
        # A click selects its text to copy; Tab passes it by.
        item(readonly_line('STATUS', 'Status', minsize(120, 0), prop('focusPolicy', '<enum>Qt::ClickFocus</enum>'))),
        item(widget('QLabel', 'PORTSTATUS', prop('text', string('Invalid port number!')), acc('Port status'),
                    prop('accessibleDescription', string('Invalid port number!')),
                    prop('frameShape', '<enum>QFrame::StyledPanel</enum>'))),
        # Alt+I and Alt+D press the two buttons; the marker is not part of the label.
        item(button('INFO', '&Info', 'dataloggerInfoCallBack')),
        item(button('DOWNLOAD', '&Download', 'cDownloadCallBack')),
    ], spacing=6)
    chart_row = layout('QHBoxLayout', 'chartRow', [
        # The mouse's gestures on the chart, where a new user looks for them.
        item(widget('QCustomPlot', 'CHART', acc('Chart'), minsize(300, 200), cb('mDataChartCallBack'),
                    prop('toolTip', string('Click: cursor and readout. Right drag: zoom. Wheel: zoom about the pointer.\n'
                                           'Drag or wheel over an axis: that axis alone. F5: the whole data.')))),
        item(widget('QCustomPlot', 'CO2AXIS', acc('CO2 axis'), minsize(72, 200), maxsize(72, 16777215), cb('mDataChart_2CallBack'))),
    ], spacing=0, stretch='1,0')
    # Two lines of chart controls, so that they fit beside the table on a
    # 1024 pixel wide screen.
    controls_row = f'''<layout class="QGridLayout" name="chartControls">{prop('horizontalSpacing', '<number>6</number>')}{prop('verticalSpacing', '<number>2</number>')}
      <item row="0" column="0">{check('CHK_TEMP', 'Temperature', 'xAxisTimeRecordsCallBack', True)}</item>
      <item row="0" column="1">{check('CHK_RH', 'Humidity', 'xAxisTimeRecordsCallBack', True)}</item>
      <item row="0" column="2">{check('CHK_CO2', 'CO2', 'xAxisTimeRecordsCallBack', True)}</item>
      <item row="1" column="0">{check('XAXIS', 'Time axis', 'xAxisTimeRecordsCallBack', False, acc('X axis shows time'))}</item>
      <item row="1" column="1" colspan="2">{check('CURSOR', 'Cursor readout', 'cCursorCallBack', True)}</item>
      <item row="0" column="3" rowspan="2"><spacer name="controlsSpacer">{prop("orientation", "<enum>Qt::Horizontal</enum>")}</spacer></item>
      <item row="0" column="4">{button('REDRAW', 'Redraw', 'cRedrawCallBack')}</item>
      <item row="1" column="4">{button('CLEAR', 'Clear', 'cClearCallBack')}</item>
    </layout>'''
    left = layout('QVBoxLayout', 'leftColumn', [item(top_row), item(chart_row), item(legend_row()), item(controls_row)],
                  spacing=6, stretch='0,1,0,0')
    # The right column is as wide as the table's columns need (the table
    # measures them in its font) and shares extra width with the chart.
    right_widget = widget('QWidget', 'rightColumn', children=layout('QVBoxLayout', 'rightLayout', [
        item(set_group(0)),
        item(set_group(1)),
        item(label('selectorLabel', 'Shown in the table:')),
        item(widget('QListWidget', 'SELECTOR', maxsize(16777215, 46), acc('Record set shown in the table'), cb('tableSelectCallBack'))),
        # Column headings of the record table and the widest text of each
        # column; the program sets only the temperature heading, from the shown
        # set's unit.
        item(widget('QTableView', 'TABLE', acc('Records'), prop('alternatingRowColors', '<bool>true</bool>'),
                    prop('columnHeadings', string('No.;Date;Time;Temp.(C);RH(%);CO2(ppm)'), stdset=False),
                    prop('columnSamples', string('8888  ;2024-12-31;23:59:59;-888.8  ;100.0  ;88888  '), stdset=False),
                    prop('selectionBehavior', '<enum>QAbstractItemView::SelectRows</enum>'),
                    '<attribute name="verticalHeaderVisible"><bool>false</bool></attribute>',
                    '<attribute name="horizontalHeaderStretchLastSection"><bool>true</bool></attribute>')),
    ], spacing=6, margins=0, stretch='0,0,0,0,1'))
    central_children = layout('QHBoxLayout', 'mainLayout', [item(left), item(right_widget)], spacing=10, margins=8, stretch='3,1')
    # Name tips float over the layout; they are placed next to the pointer.
    for s in range(2):
        central_children += widget('QLabel', f'NAMETIP_{s}', geom(0, 0, 300, 20), prop('visible', '<bool>false</bool>'),
                                   acc(f'{SETS[s]} file name tip'), prop('frameShape', '<enum>QFrame::Box</enum>'))
    # The main panel's 100 ms timer.
    central_children += widget('QWidget', 'TIMER', geom(0, 0, 0, 0), prop('timerInterval', '<number>100</number>', stdset=False),
                               cb('timeTickCallBack'))
    central = widget('QWidget', 'centralwidget', children=central_children)

    actions = []
    def action(name, text, handler, checkable=False, shortcut=None, enabled=True, visible=True):
        p = prop('text', string(text)) + cb(handler)
        if not enabled: p += prop('enabled', '<bool>false</bool>')
        if not visible: p += prop('visible', '<bool>false</bool>')
        if checkable: p += prop('checkable', '<bool>true</bool>')
        if shortcut: p += prop('shortcut', string(shortcut))
        actions.append(f'<action name="{name}">{p}</action>')
        return f'<addaction name="{name}"/>'
    sep = '<addaction name="separator"/>'
    # The program writes the texts of the recent files and hides the unused items.
    recent_menu = widget('QMenu', 'menuRecent', prop('title', string('Recent &files')), children=''.join(
        action(f'MENU_RECENT_{n}', '(none)', 'RecentFileCallBack', enabled=False, visible=n == 1) for n in range(1, 9)))
    file_menu = widget('QMenu', 'menuFile', prop('title', string('&File')), children=''.join([
        # Also in the Logger menu, beside Info and Download (one action, one shortcut).
        action('MENU_AUTOCONNECT', 'Auto &connect', 'AutoConnectCallBack', shortcut='Ctrl+K'), sep,
        action('MENU_LOAD_1', '&Load file into set 1...', 'LoadFileCallBack', shortcut='Ctrl+O'),
        action('MENU_LOAD_2', 'Load file into set &2...', 'LoadFileCallBack'),
        action('MENU_SAVE', '&Save set 1...', 'SaveFileCallBack', shortcut='Ctrl+S'), sep,
        action('MENU_CSV_1', '&Export set 1 as CSV...', 'ExportCsvCallBack'),
        action('MENU_CSV_2', 'Export set 2 as CS&V...', 'ExportCsvCallBack'), sep,
        action('MENU_IMPORT_ARCHIVE', '&Import into the archive...', 'ImportArchiveCallBack'), sep]) + recent_menu + ''.join([
        '<addaction name="menuRecent"/>', sep,
        action('MENU_PRINT', '&Print...', 'PrintGraph', shortcut='Ctrl+P'), sep,
        action('MENU_EXIT', 'E&xit', 'ExitProgram', shortcut='Ctrl+Q')]))
    port_menu = widget('QMenu', 'menuPort', prop('title', string('&Port')), children=''.join(
        action(f'MENU_COM{n}', f'COM{n}', 'COMPortSelectCallBack', checkable=True) for n in range(1, 17)))
    # The three ways of reaching the logger, as the buttons of the main panel
    # and File > Auto connect offer them, with keys of their own.
    logger_menu = widget('QMenu', 'menuLogger', prop('title', string('&Logger')), children=''.join([
        '<addaction name="MENU_AUTOCONNECT"/>',
        action('MENU_INFO', '&Info', 'InfoMenuCallBack', shortcut='Ctrl+I'),
        action('MENU_DOWNLOAD', '&Download', 'DownloadMenuCallBack', shortcut='Ctrl+D'), sep,
        action('MENU_LOGGER_SETTINGS', 'Logger &settings...', 'LoggerSetting')]) + port_menu + '<addaction name="menuPort"/>')
    # The chart alone (both graphs, the CO2 scale and the legend row) as a picture.
    export_menu = widget('QMenu', 'menuExportChart', prop('title', string('&Export chart')), children=''.join([
        action('MENU_CHART_PNG_1', 'PNG image, screen size...', 'ExportChartCallBack'),
        action('MENU_CHART_PNG_2', 'PNG image, 2 x screen size...', 'ExportChartCallBack'),
        action('MENU_CHART_PNG_4', 'PNG image, 4 x screen size (for print)...', 'ExportChartCallBack'),
        action('MENU_CHART_SVG', '&SVG drawing...', 'ExportChartCallBack'),
        action('MENU_CHART_PDF', '&PDF document...', 'ExportChartCallBack'), sep,
        # Logger, data range, file and date above the chart in SVG and PDF; kept in local.ini.
        action('MENU_CHART_HEADER', '&Header on SVG and PDF', 'ChartHeaderCallBack', checkable=True)]))
    chart_menu = widget('QMenu', 'menuChart', prop('title', string('&Chart')), children=''.join([
        action('MENU_ZOOM_1', 'Zoom to &rectangle', 'zoomStyleCallBack', checkable=True),
        action('MENU_ZOOM_2', 'Zoom &time axis only', 'zoomStyleCallBack', checkable=True),
        action('MENU_ZOOM_3', 'Zoom &value axes only', 'zoomStyleCallBack', checkable=True),
        action('MENU_ZOOM_4', 'Zoom with mouse &wheel', 'zoomStyleCallBack', checkable=True), sep,
        # Two sets from their first readings on, in place of point by point.
        action('MENU_ELAPSED', 'Compare sets by e&lapsed time', 'elapsedTimeCallBack', checkable=True), sep,
        action('MENU_REDRAW', 'Re&draw', 'mRedrawCallBack', shortcut='F5'), sep]) + export_menu + '<addaction name="menuExportChart"/>'
        # The chart alone on a page, through the print preview.
        + action('MENU_PRINT_CHART', 'Print c&hart...', 'PrintChartCallBack')
        # The ventilation report of a record set, in a window of its own.
        + action('MENU_REPORT', 'Re&port...', 'ReportCallBack'))
    # The archive: a logger's whole history (months on one chart), its
    # history as a record set, the ventilation report of a logger's range
    # (any length), and its loggers renamed, merged or split.
    archive_menu = widget('QMenu', 'menuArchive', prop('title', string('&Archive')), children=''.join([
        action('MENU_HISTORY', '&History (months on one chart)...', 'HistoryCallBack', shortcut='Ctrl+H'), sep,
        action('MENU_ARCHIVE_LOAD_1', '&Load into set 1...', 'ArchiveLoadCallBack'),
        action('MENU_ARCHIVE_LOAD_2', 'Load into set &2...', 'ArchiveLoadCallBack'), sep,
        action('MENU_REPORT_RANGE', '&Report on a range...', 'ReportRangeCallBack'), sep,
        action('MENU_ARCHIVE_LOGGERS', 'Lo&ggers...', 'ArchiveLoggersCallBack')]))
    help_menu = widget('QMenu', 'menuHelp', prop('title', string('&Help')), children=''.join([
        action('MENU_MANUAL', '&Manual', 'ManualCallBack', shortcut='F1'),
        action('MENU_ABOUT', '&About', 'AboutCallBack')]))
    menubar = widget('QMenuBar', 'menubar', geom(0, 0, 1240, 24), children=file_menu + logger_menu + chart_menu + archive_menu + help_menu +
                     ''.join(f'<addaction name="{m}"/>' for m in ('menuFile', 'menuLogger', 'menuChart', 'menuArchive', 'menuHelp')))
    form = widget('QMainWindow', 'MAINPANEL', geom(0, 0, 1240, 740), prop('windowTitle', string('TALVERION')),
                  cb('pMonitorCallBack'), children=central + menubar + ''.join(actions))
    return form

def progress_panel():
    return widget('QWidget', 'PROGRESS', geom(0, 0, 340, 120), prop('windowTitle', string('TALVERION')),
                  children=layout('QVBoxLayout', 'progressLayout', [
                      item(label('MSG', 'Connecting ....', acc('Progress'), prop('alignment', '<set>Qt::AlignCenter</set>'),
                                 prop('font', '<font><pointsize>12</pointsize></font>'), minsize(260, 40))),
                      # Points received out of the points the logger holds, and the
                      # time the rest takes at the logger's line rate; shown during a
                      # download only.
                      item(widget('QProgressBar', 'BAR', prop('visible', '<bool>false</bool>'), acc('Points received'),
                                  prop('format', string('%v of %m points')))),
                      item(label('TIMELEFT', '', prop('visible', '<bool>false</bool>'), acc('Time left'),
                                 prop('alignment', '<set>Qt::AlignCenter</set>'))),
                      item(layout('QHBoxLayout', 'quitRow', [spacer('quitLeft'), item(button('QUIT', 'Quit', 'QuitDownloadCallBack',
                          # Escape stops the exchange as a click on Quit does.
                          prop('shortcut', string('Esc')), prop('toolTip', string('Quit (Esc)')))), spacer('quitRight')])),
                  ], spacing=10, margins=14))

def settings_panel():
    def spin(name, lo, hi, accessible):
        return widget('QSpinBox', name, prop('minimum', f'<number>{lo}</number>'), prop('maximum', f'<number>{hi}</number>'),
                      acc(accessible), cb('SampleRateHMSCallBack' if name != 'INTERVAL' else 'SampleRatecRtcCallBack'))
    grid = f'''<layout class="QGridLayout" name="settingsGrid">
      <item row="0" column="0">{label('idLabel', 'Logger ID:')}</item>
      <item row="0" column="1" colspan="3">{widget('QLineEdit', 'ID', prop('maxLength', '<number>11</number>'), prop('text', string('TV-316')), acc('Logger ID'))}</item>
      <item row="0" column="4">{button('SETID', 'Set ID', 'setIDCallBack')}</item>
      <item row="1" column="0">{label('intervalLabel', 'Sample interval (s):')}</item>
      <item row="1" column="1" colspan="3">{spin('INTERVAL', 1, 999999, 'Sample interval in seconds')}</item>
      <item row="1" column="4" rowspan="2">{button('SETRATE', 'Set rate', 'setSampleRateCallBack')}</item>
      <item row="2" column="0">{label('hmsLabel', 'hours : minutes : seconds')}</item>
      <item row="2" column="1">{spin('HOURS', 0, 277, 'Interval hours')}</item>
      <item row="2" column="2">{spin('MINUTES', 0, 9999, 'Interval minutes')}</item>
      <item row="2" column="3">{spin('SECONDS', 0, 99999, 'Interval seconds')}</item>
      <item row="3" column="0" colspan="4">{label('syncLabel', "Set the logger's clock from this PC:")}</item>
      <item row="3" column="4">{button('SYNCTIME', 'Sync time', 'synPCTimeCallBack')}</item>
      <item row="4" column="4">{button('EXIT', 'Exit', 'cLogExitCallBack')}</item>
    </layout>'''
    return widget('QWidget', 'SETLOGGER', geom(0, 0, 520, 200), prop('windowTitle', string('Logger settings')),
                  cb('pSetLoggerCallBack'), children=grid)

def ui(form): return f'<ui version="4.0"><class>{form.split(chr(34))[3]}</class>{form}</ui>'

def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<!-- TALVERION panel file; generated by tools/make_uir.py -->', '<uir>']
    for res, form in ((1, main_panel()), (2, progress_panel()), (3, settings_panel())):
        out.append(f'<panel resource="{res}">{ui(form)}</panel>')
    out.append('</uir>')
    with open(os.path.join(root, 'resources', 'TALVERION.uir'), 'w') as f:
        f.write('\n'.join(out) + '\n')

if __name__ == '__main__':
    main()
