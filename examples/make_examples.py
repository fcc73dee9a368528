#!/usr/bin/env python3
"""Writes the example scripts as the main window stores them (GBK, CR LF after every line) and
the stand-in APK that all-commands.Wexil installs.

Script files carry no comments (every line is a command), so what each one does is told here.
The picture 设置图标.png is kept as it is: the settings icon cut from a screenshot of
lingqiao-sim's home screen (`convert home.png -crop 120x120+46+128 +repage -strip 设置图标.png`).
Everything in this folder but this file goes into the Windows zip's Wexil folder and the Debian
package's examples.
"""
import pathlib
import zipfile

HERE = pathlib.Path(__file__).resolve().parent

SCRIPTS = {
    # Every command at least once, in an order that runs as it is from the home screen of the
    # simulated emulator (lingqiao-sim): the picture 设置图标.png beside it is the settings icon
    # cut from that screen, and the APK beside it is installed, cleared and uninstalled. The
    # colour lines find the settings icon again by its colour (607D8B, two points 40 pixels
    # apart), the tap within the screen's top left quarter.
    "all-commands.Wexil": [
        "等待屏幕文本(设置,5000)",
        "点击屏幕图片(设置图标.png)",
        "等待屏幕文本(蓝牙,5000)",
        "模拟按键(4)",
        "等待屏幕图片(设置图标.png,5000)",
        "等待屏幕颜色(607D8B|40,0,607D8B,5000)",
        "点击屏幕颜色(607D8B|40,0,607D8B,90,0,0,359,639)",
        "等待屏幕文本(蓝牙,5000)",
        "模拟按键(4)",
        "点击屏幕文本(浏览器)",
        "延时(500)",
        "屏幕点击(288,96)",
        "文本输入(hello)",
        "高级文本输入(你好，灵桥)",
        "屏幕滑动(360,1000,360,300)",
        "模拟按键(3)",
        "运行应用(com.android.settings,.Settings)",
        "安装应用(com.example.demo.apk)",
        "清除应用数据(com.example.demo)",
        "卸载应用(com.example.demo)",
        "执行命令(adb devices)",
        "模拟按键(3)",
    ],
    # The demo against the simulated emulator: open 设置 by its label, go back, open the page
    # with the text field, type into it both ways, swipe, go home.
    "demo.Wexil": [
        "点击屏幕文本(设置)",
        "延时(800)",
        "模拟按键(4)",
        "延时(500)",
        "点击屏幕文本(浏览器)",
        "延时(800)",
        "屏幕点击(288,96)",
        "文本输入(hello%slingqiao)",
        "高级文本输入(你好，灵桥)",
        "延时(500)",
        "屏幕滑动(360,1000,360,300)",
        "延时(500)",
        "模拟按键(3)",
    ],
    # Taps in a grid and a few swipes: positions as picked from the thumbnail.
    "taps-and-swipes.Wexil": [
        "屏幕点击(100,200)",
        "屏幕点击(360,200)",
        "屏幕点击(620,200)",
        "延时(300)",
        "屏幕滑动(600,640,120,640)",
        "屏幕滑动(120,640,600,640)",
        "延时(300)",
        "屏幕滑动(360,1100,360,200)",
        "模拟按键(3)",
    ],
    # Starts the browser, types an address and confirms it with the enter key, then goes home.
    "open-browser.Wexil": [
        "运行应用(com.android.browser,com.android.browser.BrowserActivity)",
        "延时(2000)",
        "屏幕点击(360,120)",
        "文本输入(www.example.com)",
        "模拟按键(66)",
        "延时(3000)",
        "模拟按键(3)",
    ],
}


# An APK is a zip file; this one holds only a note, so that 安装应用 has a file to hand to adb.
# lingqiao-sim installs any file, naming the package after it; a real emulator refuses it (the
# line still passes: 安装应用 does not look at adb's answer).
APK_NOTE = """This is not a real Android app. It stands in for an APK in the example script
all-commands.Wexil of lingqiao (墨茴灵桥): lingqiao-sim installs it as the package
com.example.demo; a real emulator refuses it. Put your own APK in its place.
"""


def write_stand_in_apk(path):
    with zipfile.ZipFile(path, "w") as archive:
        info = zipfile.ZipInfo("README.txt", date_time=(2020, 1, 1, 0, 0, 0))
        info.create_system = 0
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, APK_NOTE.encode("utf-8"), compresslevel=9)


def main():
    for name, lines in SCRIPTS.items():
        data = "".join(line + "\r\n" for line in lines).encode("gbk")
        (HERE / name).write_bytes(data)
    write_stand_in_apk(HERE / "com.example.demo.apk")


if __name__ == "__main__":
    main()
