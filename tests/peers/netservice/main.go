// Stand-in for the privileged local network service, for tests and the demo.
//
// It speaks what the deployed service speaks: Go's net/rpc over HTTP with gob,
// one method Service.UIToService taking and returning a JSON text. It installs
// nothing; it records every request as one JSON line in a journal and answers
// from a scenario file that is read again for every request, so a test can
// change the answers between calls.
//
// Scenario file: a JSON object mapping a method name (or "*" for any other)
// to an action, or to a list of actions used in turn (the last one repeats):
//
//	{"reply": "<raw reply text>"}          the reply text, sent as it is
//	{"data": "<text>"}                      {"error":null,"data":"<text>"}
//	{"error": <any JSON value>}             {"error":<value>,"data":""}
//	{"rpc_error": "<text>"}                 an RPC-level error
//	{"stall": true}                         never answers
//	{"hold_until": "<path>", ...}           waits until the path exists, then acts
//	                                        on the other fields of the action
//
// Without an action the reply is {"error":null,"data":"ok"}. A held call keeps
// its caller inside the service call for as long as a test needs, e.g. to let
// a second engine process start an operation meanwhile; other calls are
// answered while one is held.
package main

import (
	"bytes"
	"encoding/json"
	"errors"
	"flag"
	"fmt"
	"log"
	"net"
	"net/http"
	"net/rpc"
	"os"
	"path/filepath"
	"strconv"
	"sync"
	"time"
)

type action struct {
	Reply     *string         `json:"reply"`
	Data      *string         `json:"data"`
	Error     json.RawMessage `json:"error"`
	RPCError  *string         `json:"rpc_error"`
	Stall     bool            `json:"stall"`
	HoldUntil string          `json:"hold_until"`
}

type journalEntry struct {
	Method string   `json:"method"`
	Params []string `json:"params"`
	Raw    string   `json:"raw"`
}

// Service is registered under its type name, so its one method is reached as
// "Service.UIToService".
type Service struct {
	mu           sync.Mutex
	scenarioPath string
	journalPath  string
	logPath      string
	used         map[string]int // actions already taken per method
}

func (s *Service) UIToService(request string, reply *string) error {
	var parsed struct {
		Method string   `json:"method"`
		Params []string `json:"params"`
	}
	_ = json.Unmarshal([]byte(request), &parsed)

	s.mu.Lock()
	s.record(journalEntry{Method: parsed.Method, Params: parsed.Params, Raw: request})
	next, err := s.nextAction(parsed.Method)
	s.mu.Unlock()
	if err != nil {
		return err
	}
	if next.HoldUntil != "" {
		holdUntil(next.HoldUntil)
	}

	switch {
	case next.Stall:
		select {}
	case next.RPCError != nil:
		return errors.New(*next.RPCError)
	case next.Reply != nil:
		*reply = *next.Reply
	case next.Error != nil && string(next.Error) != "null":
		*reply = `{"error":` + string(next.Error) + `,"data":""}`
	case next.Data != nil:
		data, _ := json.Marshal(*next.Data)
		*reply = `{"error":null,"data":` + string(data) + `}`
	default:
		*reply = `{"error":null,"data":"ok"}`
	}
	return nil
}

// holdUntil returns once the path exists.
func holdUntil(path string) {
	for {
		if _, err := os.Stat(path); err == nil {
			return
		}
		time.Sleep(10 * time.Millisecond)
	}
}

func (s *Service) nextAction(method string) (action, error) {
	var none action
	if s.scenarioPath == "" {
		return none, nil
	}
	text, err := os.ReadFile(s.scenarioPath)
	if errors.Is(err, os.ErrNotExist) {
		return none, nil
	}
	if err != nil {
		return none, err
	}
	var scenario map[string]json.RawMessage
	if err := json.Unmarshal(text, &scenario); err != nil {
		return none, fmt.Errorf("stand-in scenario: %v", err)
	}
	raw, ok := scenario[method]
	if !ok {
		if raw, ok = scenario["*"]; !ok {
			return none, nil
		}
	}
	raw = bytes.TrimSpace(raw)
	if len(raw) > 0 && raw[0] == '[' {
		var list []action
		if err := json.Unmarshal(raw, &list); err != nil {
			return none, fmt.Errorf("stand-in scenario: %v", err)
		}
		if len(list) == 0 {
			return none, nil
		}
		i := s.used[method]
		s.used[method] = i + 1
		if i >= len(list) {
			i = len(list) - 1
		}
		return list[i], nil
	}
	var one action
	if err := json.Unmarshal(raw, &one); err != nil {
		return none, fmt.Errorf("stand-in scenario: %v", err)
	}
	return one, nil
}

// record appends the request to the journal (it holds the key password: the
// journal exists for tests and demos only) and one line without parameters to
// the service log.
func (s *Service) record(entry journalEntry) {
	if s.journalPath != "" {
		var line bytes.Buffer
		enc := json.NewEncoder(&line)
		enc.SetEscapeHTML(false)
		if err := enc.Encode(entry); err == nil {
			appendFile(s.journalPath, line.Bytes())
		}
	}
	if s.logPath != "" {
		stamp := time.Now().Format("2006/01/02 15:04:05.000000")
		appendFile(s.logPath, []byte(stamp+" [INFO]:request "+strconv.Quote(entry.Method)+"\n"))
	}
}

func appendFile(path string, data []byte) {
	f, err := os.OpenFile(path, os.O_WRONLY|os.O_CREATE|os.O_APPEND, 0600)
	if err != nil {
		log.Printf("journal: %v", err)
		return
	}
	defer f.Close()
	if _, err := f.Write(data); err != nil {
		log.Printf("journal: %v", err)
	}
}

// writePortFile publishes the port the way the deployed service does: the
// bare decimal number, no line end. Written aside and renamed, so a reader
// never sees a partial file.
func writePortFile(dir, name string, port int) error {
	temp, err := os.CreateTemp(dir, "."+name+".*")
	if err != nil {
		return err
	}
	defer os.Remove(temp.Name())
	if _, err := temp.WriteString(strconv.Itoa(port)); err != nil {
		temp.Close()
		return err
	}
	if err := temp.Chmod(0644); err != nil {
		temp.Close()
		return err
	}
	if err := temp.Close(); err != nil {
		return err
	}
	return os.Rename(temp.Name(), filepath.Join(dir, name))
}

func main() {
	dir := flag.String("dir", ".", "folder for the port file and the service log")
	portFile := flag.String("port-file", "service.rpc_lock", "name of the port file inside -dir")
	scenario := flag.String("scenario", "", "scenario file (read again for every request)")
	journal := flag.String("journal", "", "journal file, one JSON line per request")
	serviceLog := flag.String("log", "palvine-srv.log", "name of the service log inside -dir (empty: none)")
	flag.Parse()

	listener, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		log.Fatalf("listen: %v", err)
	}
	service := &Service{scenarioPath: *scenario, journalPath: *journal, used: map[string]int{}}
	if *serviceLog != "" {
		service.logPath = filepath.Join(*dir, *serviceLog)
	}
	if err := rpc.Register(service); err != nil {
		log.Fatalf("register: %v", err)
	}
	rpc.HandleHTTP()

	port := listener.Addr().(*net.TCPAddr).Port
	if err := writePortFile(*dir, *portFile, port); err != nil {
		log.Fatalf("port file: %v", err)
	}
	fmt.Printf("listening on 127.0.0.1:%d\n", port)
	log.Fatal(http.Serve(listener, nil))
}
