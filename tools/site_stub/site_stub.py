#!/usr/bin/env python3
# The outside services of a meeting entry, for tests and ./run.sh, on free loopback ports: the
# portal ("getEventParam"), the launch INI, the quick-login and short-link services (HTTPS) and
# the load balancer's ping. Standard library only; the throwaway CA, the server certificate and
# the DES texts come from the openssl command-line tool.
#
# Prints the HTTP port, then "tls=PORT", then (when it made its own) "ca=FILE", then (with --name)
# "link=LINK" (a launch link, as a browser hands it on), then one line per request it
# handled (the request log), flushed at once.
#
#   site_stub.py --dir DIR [--cert PEM --key PEM] [--conference HOST:PORT] [--meeting-code CODE]
#                [--role N] [--version-range LOW,HIGH] [--update-url URL] [--files FOLDER] [--name NAME]
#                [--user-id-base N] [--hold FILE] [--timing] [--conf XML|FILE] [--upload-node HOST:PORT]
#   site_stub.py FOLDER [CERT KEY]     (--files FOLDER --dir FOLDER [--cert CERT --key KEY])
#
# --dir        where the CA, certificate and key are written when none are given; a later start
#              with the same folder takes them again while they match and hold for another hour
# --conference the server the load balancer names (default 127.0.0.1, the engine's local server)
# --role       the "UserRole=" the portal's param gives (default 1, the organiser; 8 an attendee)
# --update-url the launch INI's "File1=", the update a version outside the range is sent to
# --name       prints "link=LINK", a launch link for that attendee (the first user ID)
# --hold       the portal answers once FILE exists (a test shows what waits for them first)
# --conf       the meeting configuration (a "conf" element) that the load balancer's answer
#              carries, as a conference service hands it out: the modules the meeting enables;
#              its "video" element's "maxsize" and "maxfps" are the quick login's video limits;
#              text not starting with "<" names the file that holds it (corvane_engine_client's
#              --conf FILE); text that is no <conf> element is refused at the start
# --upload-node the upload node the launch's param names ("UploadCtrlServerUrl=", used as it is)
# --timing     after each answer, "took PATH MS ms": the time from the request's start line to
#              the answer written
# --files      the fixed-answer portal: FOLDER holds "expected" (the only body accepted),
#              "reply" (the answer; @HTTP@ and @HTTPS@ become the two base addresses) and the
#              files served under /files/; POST /silent logs "silent" and never answers
#
# Portal: POST /portal/MODE (any other POST path is mode "ok"), MODE one of
#   ok          result ok, a param whose "UserName=" names the attendee of the request's userId
#   shorturl    the same with "UserName=SortUrlLogin"
#   nouser      ok without a user name
#   fail        result fail with a reason
#   malformed   not XML
#   status500   status 500 with the ok body
#   silent      read and never answered
# A body that is not a getEventParam document with eventId, userId and siteId answers 400.
#
# Quick login: POST /rest/user/quickLoginNet, a JSON object of exactly "username", "pCode",
# "clientType" and "version" strings in that order (else 400). The meeting code (default
# "8899") succeeds: errorCode 0, "deskey", "gPcode" and "hPcode" DES-encrypted with it (the host
# code "h-" and the meeting code, or the digits of --host-code), "pcode",
# "userSign", "confName", "joinWebUrl", feedback hosts and a "launcherCode" whose api points back
# at the portal. Each attendee name has its own user ID, counted from --user-id-base (default
# 5000000000) in the order of first use; stubs whose clients meet on one conference server take
# bases apart. Other codes:
#   refused / refusedmsg   errorCode 90002 without / with "msg"
#   badkey                 a "deskey" that decrypts nothing (codes sent as they are)
#   nolauncher             success without "launcherCode"
#   silent                 never answered
#   anything else          errorCode 90002
#
# Short link: POST /rest/confManage/getShortUrlVellic, JSON "pCode", "userSign", "isVersion"
# (else 400): errorCode 0 and "shortUrl"; the user sign "error" gives errorCode 1 and "fail"
# status 500.
#
# Load balancer: GET /albcmd/... answers a PingResult naming the conference server.
# Launch INI: GET /launch.ini, "[osx]" with the "VersionRange".
import argparse
import base64
import binascii
import http.server
import json
import os
import re
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ET

DES_IV = "3A91C40E5BD762F8"  # the client's default "des.iv"
DES_KEY = "k8Dz!2pQ"
BAD_KEY = "zzzzzzzz"
CONF_ID = "8830021"
SITE_ID = "42"

args = None
bases = {}
log_lock = threading.Lock()
users_lock = threading.Lock()
users = {}  # attendee name -> user ID


def say(line):
    with log_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def user_id(name):
    with users_lock:
        if name not in users:
            users[name] = args.user_id_base + len(users) + 1
        return users[name]


def user_name(uid):
    with users_lock:
        for name, value in users.items():
            if str(value) == uid:
                return name
    return "Kim"


def video_limits():
    # The launch answer's video limits as the meeting's configuration gives them (its "video"
    # element's "maxsize" code and "maxfps"), as a site answers from the one meeting record; the
    # engine lets the answer's limits replace the configuration's. Those the --conf lacks keep
    # the stub's own (code 40, 15 fps).
    limits = {"bestVideoQuality": "40", "maxFps": 15}
    try:
        video = ET.fromstring(args.conf).find("video") if args.conf else None
    except ET.ParseError:
        video = None
    if video is not None:
        if video.get("maxsize", "").isdigit():
            limits["bestVideoQuality"] = video.get("maxsize")
        if video.get("maxfps", "").isdigit():
            limits["maxFps"] = int(video.get("maxfps"))
    return limits


def openssl(argv, data=None):
    return subprocess.run(["openssl"] + argv, input=data, capture_output=True, check=True).stdout


def des_text(plain, key):
    cipher = openssl(["enc", "-des-cbc", "-K", binascii.hexlify(key.encode()).decode(), "-iv", DES_IV,
                      "-provider", "legacy", "-provider", "default"], plain.encode())
    return base64.b64encode(cipher).decode()


def certificates_hold(ca_key, ca_pem, key, pem):
    """Whether an earlier start's CA and certificate are there, the certificate the CA's, and
    both valid for another hour, so that a start makes no keys it already has."""
    if not all(os.path.exists(p) for p in (ca_key, ca_pem, key, pem)):
        return False
    try:
        openssl(["verify", "-CAfile", ca_pem, pem])
        for p in (ca_pem, pem):
            openssl(["x509", "-checkend", "3600", "-noout", "-in", p])
    except subprocess.CalledProcessError:
        return False
    return True


def make_certificates(folder):
    ca_key, ca_pem = os.path.join(folder, "stub-ca.key"), os.path.join(folder, "stub-ca.pem")
    key, csr, pem = (os.path.join(folder, n) for n in ("stub.key", "stub.csr", "stub.pem"))
    ext = os.path.join(folder, "stub.ext")
    if certificates_hold(ca_key, ca_pem, key, pem):
        return ca_pem, pem, key
    # P-256 keys: an RSA key takes OpenSSL over half a second to make, one of these a few milliseconds.
    newkey = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl(["req", "-x509"] + newkey + ["-keyout", ca_key, "-out", ca_pem, "-days", "2",
             "-subj", "/CN=Site stub CA", "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
    openssl(["req"] + newkey + ["-keyout", key, "-out", csr, "-subj", "/CN=localhost"])
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    openssl(["x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial", "-out", pem,
             "-days", "2", "-extfile", ext])
    return ca_pem, pem, key


def hex_text(text):
    return binascii.hexlify(text.encode()).decode()


def launch_link(uid, code):
    lines = ("api=%s/portal/ok\nevtID=%s\nuserID=%d\nsiteID=%s\nupdateRoot=\nproductName=meet\n"
             "productLang=zh_CN\n" % (bases["http"], CONF_ID, uid, SITE_ID))
    # The launch code as the engine takes it: the link's text after "kavrin://".
    return hex_text(lines) + "-" + hex_text(code)


def event_param(uid, name):
    upload = "UploadCtrlServerUrl=%s\n" % args.upload_node if args.upload_node else ""
    return ("ConfID=%s\nConfName=Physics\nGlobalUserID=%s\nOwnerSiteID=%s\nUserName=%s\nUserRole=%d\n"
            "ALBAddress=%s\n%s[IDC]\ncount=0\n" % (CONF_ID, uid, SITE_ID, name, args.role, bases["http"], upload))


def portal_reply(param):
    body = "<getEventParamResponse><result>ok</result>"
    if param is not None:
        body += "<param>" + base64.b64encode(param.encode()).decode() + "</param>"
    return (body + "<iniUrl>%s/launch.ini</iniUrl></getEventParamResponse>" % bases["http"]).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *unused):
        pass

    def answer(self, status, body, kind="text/plain"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        if args.timing:
            say("took %s %.1f ms" % (self.path.split("?")[0], (time.perf_counter() - self.started) * 1000))

    def silent(self):
        time.sleep(3600)

    def do_GET(self):
        self.started = time.perf_counter()
        path = self.path.split("?")[0]
        if path.startswith("/albcmd/"):
            say("ping " + self.path)
            body = ('<PingResult result="succeeded" connectsvr="%s" topsvr="https://top:443" ipowner="2" '
                    'idcid="bj" hostid="h1">%s</PingResult>' % (args.conference, args.conf))
            self.answer(200, body.encode(), "text/xml")
        elif path == "/launch.ini":
            say("ini")
            self.answer(200, ("[osx]\nVersionRange=%s\nFile1=%s\n" % (args.version_range, args.update_url)).encode())
        elif args.files and path.startswith("/files/") and "/" not in path[7:] and \
                os.path.isfile(os.path.join(args.files, path[7:])):
            say("get " + path[7:])
            with open(os.path.join(args.files, path[7:]), "rb") as f:
                self.answer(200, f.read())
        else:
            self.answer(404, b"missing")

    def do_POST(self):
        self.started = time.perf_counter()
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        path = self.path.split("?")[0]
        if path == "/rest/user/quickLoginNet":
            self.quick_login(body)
        elif path == "/rest/confManage/getShortUrlVellic":
            self.short_url(body)
        elif path == "/silent":
            say("silent")
            self.silent()
        elif args.files:
            self.fixed_portal(body)
        else:
            self.portal(path[len("/portal/"):] if path.startswith("/portal/") else "ok", body)

    def fixed_portal(self, body):
        with open(os.path.join(args.files, "expected"), "rb") as f:
            expected = f.read()
        if body != expected:
            say("bad body " + body.decode("utf-8", "replace"))
            self.answer(400, b"bad body")
            return
        say("portal ok")
        with open(os.path.join(args.files, "reply"), "rb") as f:
            reply = f.read()
        self.answer(200, reply.replace(b"@HTTP@", bases["http"].encode()).replace(b"@HTTPS@", bases["https"].encode()))

    def portal(self, mode, body):
        try:
            root = ET.fromstring(body)
            fields = {name: root.find(name).text or "" for name in ("eventId", "userId", "siteId")}
            if root.tag != "getEventParam":
                raise ValueError(root.tag)
        except Exception:
            say("bad getEventParam " + body.decode("utf-8", "replace"))
            self.answer(400, b"bad body")
            return
        say("portal %s eventId=%s userId=%s siteId=%s os=%s" % (mode, fields["eventId"], fields["userId"],
                                                              fields["siteId"], root.get("os", "")))
        uid = fields["userId"]
        while args.hold and not os.path.exists(args.hold):
            time.sleep(0.05)
        if mode == "silent":
            self.silent()
        elif mode == "fail":
            self.answer(200, b"<getEventParamResponse><result>fail</result><reason>meeting over</reason>"
                             b"</getEventParamResponse>", "text/xml")
        elif mode == "malformed":
            self.answer(200, b"<getEventParamResponse><result>ok", "text/xml")
        elif mode == "nouser":
            self.answer(200, portal_reply("ConfID=%s\n" % CONF_ID), "text/xml")
        else:
            name = "SortUrlLogin" if mode == "shorturl" else user_name(uid)
            self.answer(500 if mode == "status500" else 200, portal_reply(event_param(uid, name)), "text/xml")

    def json_fields(self, body, names):
        try:
            pairs = json.loads(body.decode("utf-8"), object_pairs_hook=lambda p: p)
            if [k for k, _ in pairs] != names or not all(isinstance(v, str) for _, v in pairs):
                raise ValueError("members")
            return dict(pairs)
        except Exception:
            return None

    def quick_login(self, body):
        fields = self.json_fields(body, ["username", "pCode", "clientType", "version"])
        if fields is None:
            say("bad quickLogin " + body.decode("utf-8", "replace"))
            self.answer(400, b"bad body")
            return
        say("quickLogin username=%s pCode=%s clientType=%s version=%s" % (
            fields["username"], fields["pCode"], fields["clientType"], fields["version"]))
        code = fields["pCode"]
        if code == "silent":
            self.silent()
            return
        if code == "refusedmsg":
            reply = {"errorCode": 90002, "msg": "服务器拒绝"}
        elif code not in (args.meeting_code, "badkey", "nolauncher"):
            reply = {"errorCode": 90002}
        else:
            uid = user_id(fields["username"])
            key = BAD_KEY if code == "badkey" else DES_KEY
            reply = {
                "errorCode": 0, "deskey": key, "pcode": code,
                "gPcode": des_text("g-" + code, DES_KEY), "hPcode": des_text(args.host_code or "h-" + code, DES_KEY),
                "userSign": "sign-%d" % uid, "confName": "Physics",
                "joinWebUrl": "https://meet.example/j/%s" % CONF_ID,
                "feedbackUrl": "https://feedback.example/report", "feedbackFileUrl": "https://feedback.example/files",
                "meetingType": "1", "recordAuto": 1, "dropFrames": 0, "maxUploadNum": 5, "maxOpenDocument": 20,
            }
            reply.update(video_limits())
            if code != "nolauncher":
                reply["launcherCode"] = launch_link(uid, code)
        self.answer(200, json.dumps(reply, ensure_ascii=False).encode(), "application/json")

    def short_url(self, body):
        fields = self.json_fields(body, ["pCode", "userSign", "isVersion"])
        if fields is None:
            say("bad shortUrl " + body.decode("utf-8", "replace"))
            self.answer(400, b"bad body")
            return
        say("shortUrl pCode=%s userSign=%s isVersion=%s" % (fields["pCode"], fields["userSign"], fields["isVersion"]))
        if fields["userSign"] == "fail":
            self.answer(500, b'{"errorCode":500}', "application/json")
        elif fields["userSign"] == "error":
            self.answer(200, b'{"errorCode":1}', "application/json")
        else:
            link = "https://s.example/%s" % fields["pCode"]
            self.answer(200, json.dumps({"errorCode": 0, "shortUrl": link}).encode(), "application/json")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def host_port(text):
    # One line of the launch's param: a host name or IPv4 address and a port, nothing else.
    if not re.fullmatch(r"[A-Za-z0-9._-]+:[0-9]{1,5}", text) or int(text.rsplit(":", 1)[1]) > 65535:
        raise argparse.ArgumentTypeError("HOST:PORT expected")
    return text


def host_code(text):
    """A host password code the claim-host dialog's digit-only field can match."""
    if not re.fullmatch(r"[0-9]+", text):
        raise argparse.ArgumentTypeError("the host code holds digits only")
    return text


def meeting_conf(text):
    """The <conf> element the ping answer carries: given as it is, or (not starting with "<") the
    file that holds it, as corvane_engine_client --conf takes it. argparse also passes the empty
    default through here: no configuration."""
    if not text.strip():
        return ""
    if not text.lstrip().startswith("<"):
        try:
            with open(text, encoding="utf-8") as source:
                text = source.read()
        except OSError as error:
            raise argparse.ArgumentTypeError("cannot read the meeting configuration %s: %s" % (text, error.strerror))
    text = text.strip()
    try:
        root = ET.fromstring(text)
    except ET.ParseError as error:
        raise argparse.ArgumentTypeError("the meeting configuration is not XML: %s" % error)
    if root.tag != "conf":
        raise argparse.ArgumentTypeError("the meeting configuration is a <%s>, not a <conf>" % root.tag)
    return text


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", default=".")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--ca", default="")
    parser.add_argument("--conference", default="127.0.0.1")
    parser.add_argument("--meeting-code", default="8899")
    parser.add_argument("--role", type=int, default=1)
    # Any version by default: an update is asked for only when a range is given.
    parser.add_argument("--version-range", default="0.0.0.0,999.0.0.0")
    parser.add_argument("--update-url", default="https://up.example/p.zip")
    parser.add_argument("--files")
    parser.add_argument("--name")
    parser.add_argument("--hold")
    parser.add_argument("--timing", action="store_true")
    # the meeting configuration the ping answer carries (<conf>...</conf>, or a file holding it),
    # e.g. the modules it enables
    parser.add_argument("--conf", type=meeting_conf, default="")
    parser.add_argument("--user-id-base", type=int, default=5000000000)
    parser.add_argument("--host-code", type=host_code, help="the host password code: digits only")
    parser.add_argument("--upload-node", type=host_port, default=None, help="the upload node, HOST:PORT")
    parser.add_argument("positional", nargs="*")
    args = parser.parse_args()
    if args.positional:
        args.files = args.dir = args.positional[0]
    if len(args.positional) == 3:
        args.cert, args.key = args.positional[1:]
    ca = args.ca
    if not args.cert:
        ca, args.cert, args.key = make_certificates(args.dir)
    plain = Server(("127.0.0.1", 0), Handler)
    secure = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    bases["http"] = "http://127.0.0.1:%d" % plain.server_address[1]
    bases["https"] = "https://127.0.0.1:%d" % secure.server_address[1]
    threading.Thread(target=secure.serve_forever, daemon=True).start()
    say(str(plain.server_address[1]))
    say("tls=%d" % secure.server_address[1])
    if ca:
        say("ca=" + ca)
    if args.name is not None:
        say("link=kavrin://" + launch_link(user_id(args.name), args.meeting_code))
    plain.serve_forever()


if __name__ == "__main__":
    main()
